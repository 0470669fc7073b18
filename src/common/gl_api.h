// The one include of OpenGL 1.1 and GLU for the system's own code.
//
// On Windows <GL/gl.h> and <GL/glu.h> need only the calling convention and
// the import marker of the system's DLLs from <windows.h> (and pull in all
// of it when those are missing).  They are defined here for the two headers
// alone and taken back afterwards, so the core never sees <windows.h> and a
// platform file that includes it later gets its own definitions unchanged.
// A file that has included <windows.h> already keeps its definitions.
#ifndef SHELLWAVE_GL_API_H
#define SHELLWAVE_GL_API_H

#if defined(_WIN32) && !defined(APIENTRY)
#define APIENTRY __stdcall
#define SHELLWAVE_OWN_APIENTRY
#endif
#if defined(_WIN32) && !defined(WINGDIAPI)
#define WINGDIAPI __declspec(dllimport)
#define SHELLWAVE_OWN_WINGDIAPI
#endif
#if defined(_WIN32) && !defined(CALLBACK)
#define CALLBACK __stdcall
#define SHELLWAVE_OWN_CALLBACK
#endif

#include <GL/gl.h>
#include <GL/glu.h>

#ifdef SHELLWAVE_OWN_APIENTRY
#undef APIENTRY
#undef SHELLWAVE_OWN_APIENTRY
#endif
#ifdef SHELLWAVE_OWN_WINGDIAPI
#undef WINGDIAPI
#undef SHELLWAVE_OWN_WINGDIAPI
#endif
#ifdef SHELLWAVE_OWN_CALLBACK
#undef CALLBACK
#undef SHELLWAVE_OWN_CALLBACK
#endif

#endif
