kit_e2e_test(faults faults_test.py TARGETS surfscan pkgledger imgdelta)
kit_e2e_test(faults_large faults_large_test.py TARGETS surfscan imgdelta)
