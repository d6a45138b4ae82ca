# The CycloneDX 1.5 schemas come with the CycloneDX library package of the npm
# registry, which scripts/install-deps unpacks into a cache outside the tree.
set(KIT_CYCLONEDX_SCHEMA_DIR /var/cache/release-kit/cyclonedx-library/package/res/schema
    CACHE PATH "Directory of the CycloneDX JSON schemas the SBOM tests validate against")
kit_e2e_test(pkgledger_sbom pkgledger_sbom_test.py TARGETS pkgledger)
set_property(TEST e2e.pkgledger_sbom APPEND PROPERTY ENVIRONMENT "KIT_CYCLONEDX_SCHEMA_DIR=${KIT_CYCLONEDX_SCHEMA_DIR}")
