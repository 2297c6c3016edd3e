# Read by ctest after the pixel tests are discovered: the terrain's need the sample set.
foreach(test ${tests_terrainpixel_TESTS})
  set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED terrain_set)
endforeach()
foreach(test ${tests_terrainclippixel_TESTS})
  set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED terrain_set)
endforeach()
