"""Builders of installation images for the imgdelta tests."""
