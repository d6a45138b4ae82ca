"""Builders of the test world: a local apt repository and the apt setup
that points the real apt tools at it alone."""
