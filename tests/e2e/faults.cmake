kit_e2e_test(faults faults_test.py TARGETS surfscan pkgledger imgdelta)
