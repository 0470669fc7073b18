# The frame loop and the Linux platform layer: the program's main over a
# scripted headless platform, the GLFW platform on a private Xvfb server, and
# the real program end to end.

# The program's main and the frame loop, unchanged, over the scripted
# platform; run by test_main_loop as a child process, one process per
# scenario, in the default data folder.
add_executable(shellwave_scripted ${PROJECT_SOURCE_DIR}/src/frontends/shellwave.cpp ${SHELLWAVE_LOOP_SOURCES} scripted_platform.cpp)
target_link_libraries(shellwave_scripted PRIVATE shellwave_headless)

shellwave_test(test_main_loop gl test_main_loop.cpp scripted_run.cpp)
target_compile_definitions(test_main_loop PRIVATE
  SHELLWAVE_TEST_DATA_DIR="${SHELLWAVE_DATA_DIR}"
  SHELLWAVE_SCRIPTED_EXE="$<TARGET_FILE:shellwave_scripted>")
add_dependencies(test_main_loop shellwave_scripted default_data)

# The GLFW platform layer against a real X server, on screens of different
# proportions, one of them scaled by 2 as a HiDPI desktop announces it.
add_executable(test_glfw_platform e2e/test_glfw_platform.cpp ${PROJECT_SOURCE_DIR}/src/display/platform_glfw.cpp)
target_link_libraries(test_glfw_platform PRIVATE GTest::gtest GTest::gtest_main glfw OpenGL::GL X11::X11)
function(glfw_platform_test name)
  shellwave_script_test(glfw_platform_${name} e2e 300 e2e/with_xvfb.sh ${ARGN}
    $<TARGET_FILE:test_glfw_platform>)
endfunction()
glfw_platform_test(800x600 --screen 800x600x24)
glfw_platform_test(1920x1080_hidpi --screen 1920x1080x24 --hidpi)
glfw_platform_test(600x1000 --screen 600x1000x24)

# The program's choice of platform (SHELLWAVE_PLATFORM), with no display.
shellwave_script_test(program_platform_choice unit 60 e2e/platform_choice.sh
  $<TARGET_FILE:shellwave> ${SHELLWAVE_DATA_DIR})

# The real program as a user runs it.
add_executable(x11_tool e2e/x11_tool.cpp)
target_link_libraries(x11_tool PRIVATE X11::X11 shellwave_png)
shellwave_script_test(shellwave_end_to_end e2e 600 e2e/run_shellwave.sh
  $<TARGET_FILE:shellwave> ${SHELLWAVE_DATA_DIR} $<TARGET_FILE:x11_tool>
  ${CMAKE_CURRENT_BINARY_DIR}/e2e-shots)

# What users' files can do to the program: missing, unreadable, beyond the
# store, non-finite.
shellwave_test(test_faults gl test_faults.cpp scripted_run.cpp $<TARGET_OBJECTS:shellwave_test_support>)
target_link_libraries(test_faults PRIVATE shellwave_core)
target_compile_definitions(test_faults PRIVATE
  SHELLWAVE_TEST_DATA_DIR="${SHELLWAVE_DATA_DIR}"
  SHELLWAVE_SCRIPTED_EXE="$<TARGET_FILE:shellwave_scripted>")
add_dependencies(test_faults shellwave_scripted default_data)
