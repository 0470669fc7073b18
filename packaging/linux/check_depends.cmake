# Run by CPack after it has made the Debian package: a package whose Depends
# could not be computed (dpkg-shlibdeps, of the package dpkg-dev, missing or
# failing) would install without the libraries its binaries need, so it is
# removed and the package target fails.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND dpkg-deb --field ${deb} Depends
    OUTPUT_VARIABLE depends RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR NOT depends MATCHES "libc6")
    file(REMOVE ${deb})
    if(depends STREQUAL "")
      set(depends "none")
    endif()
    message(FATAL_ERROR "${deb}: the package's Depends could not be computed (Depends: ${depends}); "
      "dpkg-shlibdeps from the package dpkg-dev works them out: install it (scripts/install-deps.sh) "
      "and make the package again")
  endif()
endforeach()
