# The Debian package built from a copy of the tree and unpacked into a
# scratch root. It needs no test world and none of the built targets; a
# whole package build takes long on two cores.
kit_e2e_test(package package_test.py)
set_tests_properties(e2e.package PROPERTIES TIMEOUT 3600 LABELS package FIXTURES_REQUIRED "")
