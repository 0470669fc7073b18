# The GNOME Shell extension (src/frontends/gnome/): the live wallpaper in
# the shell.  GNOME 45 and later load only ES-module extensions, 43 and 44
# only the older imports form, so both are built, from one set of shared
# modules (wallpaper.js, renderer.js, preferences.js: ES modules, made into
# imports-form modules by gnome_imports_form.cmake) and two thin entries
# each (extension.js and prefs.js, or their -legacy.js twins):
#   build/gnome-extension/modules/UUID/   GNOME 45 and later
#   build/gnome-extension/imports/UUID/   GNOME 43 and 44
# Each holds its metadata.json and schemas/ with the settings schema and
# its compiled form, which the shell's getSettings() takes from the
# extension's own folder wherever it is installed (so the install stays
# relocatable and writes nothing into the system's schema cache).
# SHELLWAVE_GNOME_SHELL, the GNOME version the install is for, picks the
# form installed under share/gnome-shell/extensions/UUID/.
set(SHELLWAVE_GNOME_UUID shellwave-wallpaper@shellwave)
find_program(GLIB_COMPILE_SCHEMAS glib-compile-schemas REQUIRED)
find_program(GNOME_SHELL_PROGRAM gnome-shell)
set(gnome_shell_default 43)  # Debian 12's, which the package is for
if(GNOME_SHELL_PROGRAM)
  execute_process(COMMAND ${GNOME_SHELL_PROGRAM} --version OUTPUT_VARIABLE gnome_shell_said
    ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(gnome_shell_said MATCHES "([0-9]+)\\.")
    set(gnome_shell_default ${CMAKE_MATCH_1})
  endif()
endif()
set(SHELLWAVE_GNOME_SHELL ${gnome_shell_default} CACHE STRING
  "The GNOME Shell version the installed extension is for (43 or 44: the imports form; 45 and later: ES modules)")

set(gnome_source ${PROJECT_SOURCE_DIR}/src/frontends/gnome)
set(gnome_schema org.gnome.shell.extensions.shellwave.gschema.xml)
set(gnome_shared wallpaper.js renderer.js preferences.js)
set(SHELLWAVE_GNOME_EXTENSION_DIR ${CMAKE_BINARY_DIR}/gnome-extension)
set(gnome_outputs)
foreach(form modules imports)
  set(dir ${SHELLWAVE_GNOME_EXTENSION_DIR}/${form}/${SHELLWAVE_GNOME_UUID})
  if(form STREQUAL modules)
    set(SHELLWAVE_GNOME_SHELL_VERSIONS "\"45\", \"46\", \"47\", \"48\"")
    set(suffix "")
  else()
    set(SHELLWAVE_GNOME_SHELL_VERSIONS "\"43\", \"44\"")
    set(suffix "-legacy")
  endif()
  configure_file(${gnome_source}/metadata.json.in ${dir}/metadata.json @ONLY)
  foreach(entry extension prefs)
    add_custom_command(OUTPUT ${dir}/${entry}.js
      COMMAND ${CMAKE_COMMAND} -E copy ${gnome_source}/${entry}${suffix}.js ${dir}/${entry}.js
      DEPENDS ${gnome_source}/${entry}${suffix}.js)
    list(APPEND gnome_outputs ${dir}/${entry}.js)
  endforeach()
  foreach(module ${gnome_shared})
    if(form STREQUAL modules)
      add_custom_command(OUTPUT ${dir}/${module}
        COMMAND ${CMAKE_COMMAND} -E copy ${gnome_source}/${module} ${dir}/${module}
        DEPENDS ${gnome_source}/${module})
    else()
      add_custom_command(OUTPUT ${dir}/${module}
        COMMAND ${CMAKE_COMMAND} -DIN=${gnome_source}/${module} -DOUT=${dir}/${module}
          -P ${PROJECT_SOURCE_DIR}/cmake/gnome_imports_form.cmake
        DEPENDS ${gnome_source}/${module} ${PROJECT_SOURCE_DIR}/cmake/gnome_imports_form.cmake)
    endif()
    list(APPEND gnome_outputs ${dir}/${module})
  endforeach()
  add_custom_command(OUTPUT ${dir}/schemas/${gnome_schema} ${dir}/schemas/gschemas.compiled
    COMMAND ${CMAKE_COMMAND} -E copy ${gnome_source}/${gnome_schema} ${dir}/schemas/${gnome_schema}
    COMMAND ${GLIB_COMPILE_SCHEMAS} --strict ${dir}/schemas
    DEPENDS ${gnome_source}/${gnome_schema}
    COMMENT "Compiling the GNOME extension's settings schema (${form} form)")
  list(APPEND gnome_outputs ${dir}/schemas/${gnome_schema} ${dir}/schemas/gschemas.compiled)
endforeach()
add_custom_target(gnome_extension ALL DEPENDS ${gnome_outputs})

# The form install.cmake installs.
if(SHELLWAVE_GNOME_SHELL LESS 45)
  set(SHELLWAVE_GNOME_INSTALLED ${SHELLWAVE_GNOME_EXTENSION_DIR}/imports/${SHELLWAVE_GNOME_UUID})
else()
  set(SHELLWAVE_GNOME_INSTALLED ${SHELLWAVE_GNOME_EXTENSION_DIR}/modules/${SHELLWAVE_GNOME_UUID})
endif()
