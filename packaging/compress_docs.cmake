# Run by CPack on its staging tree before it builds the package: compresses the
# manual page and the changelog as Debian's policy asks (gzip -9n: no timestamp).
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
foreach(file share/man/man6/nimbus-vale.6 share/doc/nimbus-vale/changelog)
  if(NOT EXISTS "${root}/${file}")
    message(FATAL_ERROR "compress_docs: ${root}/${file} is missing")
  endif()
  execute_process(COMMAND gzip -9nf "${root}/${file}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "compress_docs: gzip ${file} failed")
  endif()
endforeach()
