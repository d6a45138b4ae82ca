kit_e2e_test(surfscan_abi surfscan_abi_test.py TARGETS surfscan)
kit_e2e_test(surfscan_xlsx surfscan_xlsx_test.py TARGETS surfscan)
