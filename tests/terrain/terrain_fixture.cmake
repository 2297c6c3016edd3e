# Read by ctest after the terrain tests are discovered: each needs the sample set.
foreach(test ${tests_terrain_TESTS} ${tests_terraingl_TESTS})
  set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED terrain_set)
endforeach()
