kit_e2e_test(imgdelta imgdelta_test.py TARGETS imgdelta)
kit_e2e_test(imgdelta_workbook imgdelta_workbook_test.py TARGETS imgdelta)
