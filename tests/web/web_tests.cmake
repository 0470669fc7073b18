# The web page's tests, declared by the web build itself (cmake/web.cmake)
# and by the Linux build that builds the page (cmake/web_page.cmake):
#   shellwave_web_tests(PAGE DIGEST_JS LINUX_BUILD DATA_DIR WORK_DIR)
# PAGE is the built shellwave.html, DIGEST_JS the wasm numbers digest for
# node, LINUX_BUILD the Linux build whose numbers_digest and shellwave-render
# they are checked against, DATA_DIR its default data.
#
# The browser tests need tests/web's node modules (puppeteer-core, pngjs):
# the fixture web_node_modules installs them with `npm ci` when they are
# missing or older than the lock file.
function(shellwave_web_tests page digest_js linux_build data work)
  add_test(NAME web_numbers_digest
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/web/compare_digest.sh
      ${linux_build}/tests/numbers_digest ${digest_js} ${data} ${work}/digest)
  set_tests_properties(web_numbers_digest PROPERTIES LABELS web TIMEOUT 300)

  add_test(NAME web_node_modules COMMAND sh ${PROJECT_SOURCE_DIR}/tests/web/node_modules.sh)
  set_tests_properties(web_node_modules PROPERTIES LABELS web TIMEOUT 600
    FIXTURES_SETUP web_node_modules)

  add_test(NAME web_page
    COMMAND node --test --test-concurrency=1 ${PROJECT_SOURCE_DIR}/tests/web/page.test.mjs)
  set_tests_properties(web_page PROPERTIES LABELS "web;e2e" TIMEOUT 900
    FIXTURES_REQUIRED web_node_modules
    ENVIRONMENT "SHELLWAVE_PAGE=${page};SHELLWAVE_LINUX_BUILD=${linux_build};SHELLWAVE_WORK=${work}/web-tests")

  # The page under the wallpaper hosts and installed from a web server,
  # with the packages and files the web build puts beside the page.
  add_test(NAME web_hosts
    COMMAND node --test --test-concurrency=1 ${PROJECT_SOURCE_DIR}/tests/web/hosts.test.mjs)
  set_tests_properties(web_hosts PROPERTIES LABELS "web;e2e" TIMEOUT 900
    FIXTURES_REQUIRED web_node_modules
    ENVIRONMENT "SHELLWAVE_PAGE=${page};SHELLWAVE_LINUX_BUILD=${linux_build};SHELLWAVE_WORK=${work}/web-hosts-tests")

  # The page's service worker: offline, one version kept, revalidated,
  # never an answer that is not the page.
  add_test(NAME web_worker
    COMMAND node --test --test-concurrency=1 ${PROJECT_SOURCE_DIR}/tests/web/worker.test.mjs)
  set_tests_properties(web_worker PROPERTIES LABELS "web;e2e" TIMEOUT 900
    FIXTURES_REQUIRED web_node_modules
    ENVIRONMENT "SHELLWAVE_PAGE=${page};SHELLWAVE_WORK=${work}/web-worker-tests")

  # The page's model importer, beside the page, when it is built.
  if(SHELLWAVE_WEB_IMPORTER)
    add_test(NAME web_import
      COMMAND node --test --test-concurrency=1 ${PROJECT_SOURCE_DIR}/tests/web/import.test.mjs)
    set_tests_properties(web_import PROPERTIES LABELS "web;e2e" TIMEOUT 900
      FIXTURES_REQUIRED web_node_modules
      ENVIRONMENT "SHELLWAVE_PAGE=${page};SHELLWAVE_LINUX_BUILD=${linux_build};SHELLWAVE_WORK=${work}/web-import-tests")
  endif()
endfunction()
