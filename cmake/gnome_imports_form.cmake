# Makes a module of the GNOME Shell extension's 43 and 44 form (the imports
# form) from the same module of the 45 and later form (an ES module), so that
# the shared code is written once:
#   cmake -DIN=wallpaper.js -DOUT=.../wallpaper.js -P gnome_imports_form.cmake
# Only these ES module lines are rewritten, and a module may use no other
# import or export:
#   import NAME from 'gi://NAME[?version=V]';  ->  const NAME = imports.gi.NAME;
#   import {A, B} from './FILE.js';            ->  const {A, B} = <the extension>.imports.FILE;
#   export class NAME                          ->  var NAME = class NAME
#   export function NAME / export const NAME   ->  function NAME / var NAME
# (an imports-form module shares only its var and function declarations).
file(READ ${IN} text)
string(REGEX REPLACE "import ([A-Za-z]+) from 'gi://[A-Za-z]+(\\?version=[0-9.]+)?';"
  "const \\1 = imports.gi.\\1;" text "${text}")
string(REGEX REPLACE "import ({[A-Za-z, ]+}) from '\\./([a-z-]+)\\.js';"
  "const \\1 = imports.misc.extensionUtils.getCurrentExtension().imports.\\2;" text "${text}")
string(REGEX REPLACE "\nexport class ([A-Za-z]+)" "\nvar \\1 = class \\1" text "${text}")
string(REGEX REPLACE "\nexport function " "\nfunction " text "${text}")
string(REGEX REPLACE "\nexport const " "\nvar " text "${text}")
if(text MATCHES "(^|\n)(import|export) ")
  message(FATAL_ERROR "${IN}: an import or export that the imports form cannot take")
endif()
file(WRITE ${OUT} "${text}")
