kit_e2e_test(hard_stops hard_stops_test.py TARGETS surfscan pkgledger)
