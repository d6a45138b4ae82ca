kit_e2e_test(hostile hostile_test.py TARGETS surfscan pkgledger)
