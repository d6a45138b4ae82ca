kit_e2e_test(world_smoke world_smoke_test.py)
