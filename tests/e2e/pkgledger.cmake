kit_e2e_test(pkgledger pkgledger_test.py TARGETS pkgledger)
