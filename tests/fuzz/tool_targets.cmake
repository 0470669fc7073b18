# Fuzz targets for the asset tool's OBJ and PNG import.
set(SHELLWAVE_FUZZ_MAX_LEN 20000)
shellwave_fuzz(fuzz_obj_import obj fuzz_obj_import.cpp)
target_link_libraries(fuzz_obj_import PRIVATE shellwave_assets_tool)
set(SHELLWAVE_FUZZ_MAX_LEN 300000)
shellwave_fuzz(fuzz_png_import png fuzz_png_import.cpp)
target_link_libraries(fuzz_png_import PRIVATE shellwave_assets_tool)

# PNG seeds: the asset tool's previews of the seed images and of the defaults.
add_custom_target(fuzz_png_seeds ALL
  COMMAND make_seeds ${SEEDS}
  COMMAND shellwave-assets preview ${SEEDS}/image/short.raw ${SEEDS}/png/short.png --for mesh
  COMMAND shellwave-assets preview ${SHELLWAVE_DATA_DIR}/kar.raw ${SEEDS}/png/kar.png --for mesh
  DEPENDS make_seeds shellwave-assets default_data)
