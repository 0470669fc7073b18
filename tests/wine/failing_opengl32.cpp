// A stand-in opengl32.dll for the screen saver's and the program's tests
// under Wine (WINEDLLOVERRIDES=opengl32=n, this DLL beside the program).
// It draws nothing.  SHELLWAVE_FAILING_GL_CALL names the one pixel format
// or context call that fails, as a driver's would:
//   choose    wglChoosePixelFormat gives 0 (ChoosePixelFormat fails)
//   set       wglSetPixelFormat gives FALSE (SetPixelFormat fails)
//   create    wglCreateContext gives NULL
//   current   wglMakeCurrent gives FALSE
// With a failure named, every drawing call and every presentation ends the
// process with status 3: a program that goes on after a failed context
// call is caught that way.  With none named, every call succeeds and costs
// nothing, so that frames could come thousands of times a second and only
// the program's own pacing limits them (the frame-rate test).
#include <windows.h>

#include <string.h>

static int failing = -1;  // -1: not read yet, 0: nothing fails, 1: a call fails
static char failing_call[32];

static bool fails(const char *call)
{
    if (failing < 0) {
        DWORD n =
            GetEnvironmentVariableA("SHELLWAVE_FAILING_GL_CALL", failing_call, sizeof failing_call);
        failing = n > 0 && n < sizeof failing_call;
        if (!failing)
            failing_call[0] = '\0';
    }
    return strcmp(failing_call, call) == 0;
}

// Drawing after a failure ends the process.
static void drawing()
{
    fails("");
    if (failing)
        ExitProcess(3);
}

extern "C" {

int WINAPI fake_choose_pixel_format(HDC, const PIXELFORMATDESCRIPTOR *)
{
    return fails("choose") ? 0 : 1;
}

BOOL WINAPI fake_set_pixel_format(HDC, int, const PIXELFORMATDESCRIPTOR *)
{
    return fails("set") ? FALSE : TRUE;
}

int WINAPI fake_describe_pixel_format(HDC, int, UINT size, PIXELFORMATDESCRIPTOR *pfd)
{
    if (pfd && size >= sizeof *pfd) {
        memset(pfd, 0, sizeof *pfd);
        pfd->nSize = sizeof *pfd;
        pfd->nVersion = 1;
        pfd->dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        pfd->cColorBits = 32;
        pfd->cDepthBits = 24;
    }
    return 1;
}

int WINAPI fake_get_pixel_format(HDC)
{
    return 1;
}

HGLRC WINAPI fake_create_context(HDC)
{
    return fails("create") ? NULL : (HGLRC)(ULONG_PTR)0x5157;
}

BOOL WINAPI fake_make_current(HDC, HGLRC)
{
    return fails("current") ? FALSE : TRUE;
}

BOOL WINAPI fake_delete_context(HGLRC)
{
    return TRUE;
}

PROC WINAPI fake_get_proc_address(LPCSTR)
{
    return NULL;
}

BOOL WINAPI fake_swap_buffers(HDC)
{
    drawing();
    return TRUE;
}

// The few queries that GLU's mipmap builder and the programs make.
void WINAPI fake_get_integerv(unsigned name, int *value)
{
    drawing();
    if (!value)
        return;
    switch (name) {
    case 0x0D33:
        *value = 4096;
        break;  // GL_MAX_TEXTURE_SIZE
    case 0x0CF5:
    case 0x0D05:
        *value = 4;
        break;  // GL_UNPACK_ALIGNMENT, GL_PACK_ALIGNMENT
    default:
        *value = 0;
        break;
    }
}

void WINAPI fake_get_tex_level_parameteriv(unsigned, int, unsigned, int *value)
{
    drawing();
    if (value)
        *value = 256;  // the proxy texture fits
}

const unsigned char *WINAPI fake_get_string(unsigned)
{
    drawing();
    return (const unsigned char *)"1.1";
}

void WINAPI fake_gen_textures(int count, unsigned *names)
{
    drawing();
    for (int i = 0; i < count; ++i)
        names[i] = (unsigned)(i + 1);
}

// Every other drawing call, by the size of its arguments on the stack (the
// callee of a WINAPI function removes them).
#define IGNORED_CALL(bytes)                                                                        \
    struct arguments_##bytes {                                                                     \
        unsigned char b[bytes];                                                                    \
    };                                                                                             \
    void WINAPI ignored_call_##bytes(arguments_##bytes)                                            \
    {                                                                                              \
        drawing();                                                                                 \
    }
void WINAPI ignored_call_0()
{
    drawing();
}
IGNORED_CALL(4)
IGNORED_CALL(8)
IGNORED_CALL(12)
IGNORED_CALL(16)
IGNORED_CALL(24)
IGNORED_CALL(28)
IGNORED_CALL(32)
IGNORED_CALL(36)
IGNORED_CALL(48)
}
