# Run by CPack on its staging tree before it builds the package, to finish it the
# way Debian's tools would: the manual page and the changelog compressed (gzip -9n:
# no timestamp), and the program's .comment and .note sections stripped as well.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
foreach(file share/man/man6/nimbus-vale.6 share/doc/nimbus-vale/changelog)
  if(NOT EXISTS "${root}/${file}")
    message(FATAL_ERROR "finish_staging: ${root}/${file} is missing")
  endif()
  execute_process(COMMAND gzip -9nf "${root}/${file}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "finish_staging: gzip ${file} failed")
  endif()
endforeach()
execute_process(COMMAND "${CPACK_NV_STRIP}" --remove-section=.comment --remove-section=.note
                        "${root}/lib/nimbus-vale/nimbus-vale" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "finish_staging: strip failed")
endif()
