# surfscan -jobs and the shard recipe (scripts/merge-reports, GNU parallel when installed).
kit_e2e_test(surfscan_jobs surfscan_jobs_test.py TARGETS surfscan)
