// The checked halves of the loaders (load_checks.cpp).  Each returns true on
// success; on a failure it leaves a one-line message in load_failure and
// returns false.
// The public loaders (load_raw_file, load_mesh, setup_scene) call these and
// end the process with status 1 on a failure, printing the message.
#ifndef SHELLWAVE_LOAD_CHECKS_H
#define SHELLWAVE_LOAD_CHECKS_H

extern char load_failure[512];

bool try_load_raw_file(const char *name, unsigned char *buffer, unsigned int byte_count);
bool try_load_mesh_file(const char *name);
bool try_new_quadric();

// Reads the three data files from the current folder as the set-up does,
// without any graphics call, so that a front-end can refuse a data folder
// before it opens a window: true if all three can be read and the mesh fits
// the store, else false with load_failure naming the file.  It fills the
// image buffers and the store, which the set-up then reads anew.
bool try_load_data_files();

// With the scene set up and try_load_data_files() just passed: the images it
// read replace the two textures' (the mesh store it has filled already).
void reload_scene_images();

// Prints load_failure on stderr and exits with status 1 unless ok.
void exit_unless_loaded(bool ok);

#endif
