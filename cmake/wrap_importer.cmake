# Writes the page's importer script OUT from the Emscripten module MODULE:
# the module's text as the body of one function, shellwaveImporter, which
# the page starts in a Web Worker from that text (cmake/web_importer.cmake).
file(READ ${MODULE} module_text)
file(WRITE ${OUT}.part
  "// shellwave's model importer for the web page (shellwave.html loads it when\n"
  "// a model is dropped onto the page, and runs this function in a worker).\n"
  "function shellwaveImporter() {\n${module_text}\n}\n")
file(RENAME ${OUT}.part ${OUT})
