# Mirrors the data directories (and contrib/, the editor files) into the
# staging directory, removing files that no longer exist in the source tree so
# the stage never serves stale data.
foreach(dir sdk lib templates examples examples_v2_1_7 contrib)
  if(EXISTS ${DST}/${dir})
    file(REMOVE_RECURSE ${DST}/${dir})
  endif()
  if(EXISTS ${SRC}/${dir})
    file(COPY ${SRC}/${dir} DESTINATION ${DST} USE_SOURCE_PERMISSIONS)
  else()
    file(MAKE_DIRECTORY ${DST}/${dir})
  endif()
endforeach()
