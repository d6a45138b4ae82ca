kit_e2e_test(run_safety run_safety_test.py TARGETS surfscan pkgledger imgdelta)
