// The SDL2 library, loaded when the window, its speaker or a pad first calls it rather than when the
// program starts: a headless run never loads it, nor the fifty libraries it brings with it (X11,
// Wayland, sound servers, D-Bus). Each SDL function that korvath_window calls is defined here, checked
// by the compiler against SDL's own declaration, and calls the library's function of that name. Where
// the library cannot be loaded, starting a subsystem fails and SDL_GetError says why, so the window
// reports it as it reports any failure of SDL's; the other calls then do nothing. A function used by
// korvath_window that is missing here shows as a link error naming it.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <string>

namespace {

struct Library {
  void* handle = nullptr;
  std::string error;  // why it could not be loaded
};

const Library& library() {
  static const Library loaded = [] {
    Library l;
    l.handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!l.handle) l.error = std::string("the SDL2 library cannot be loaded: ") + dlerror();
    return l;
  }();
  return loaded;
}

template <typename Function>
Function* loaded(const char* name) {
  return library().handle ? reinterpret_cast<Function*>(dlsym(library().handle, name)) : nullptr;
}

}  // namespace

// The function `name` of SDL, or `otherwise` where the library or the function is not there.
#define KORVATH_SDL(result, name, parameters, arguments, otherwise)          \
  extern "C" result SDLCALL name parameters {                                \
    static auto* const function = loaded<decltype(name)>(#name);             \
    return function ? function arguments : otherwise;                        \
  }

extern "C" const char* SDLCALL SDL_GetError(void) {
  static auto* const function = loaded<decltype(SDL_GetError)>("SDL_GetError");
  return function ? function() : library().error.c_str();
}

KORVATH_SDL(int, SDL_InitSubSystem, (Uint32 flags), (flags), -1)
KORVATH_SDL(void, SDL_QuitSubSystem, (Uint32 flags), (flags), void())
KORVATH_SDL(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value), SDL_FALSE)
KORVATH_SDL(const char*, SDL_GetCurrentVideoDriver, (void), (), nullptr)
KORVATH_SDL(void, SDL_Delay, (Uint32 ms), (ms), void())
KORVATH_SDL(Uint64, SDL_GetTicks64, (void), (), 0)
KORVATH_SDL(void*, SDL_LoadObject, (const char* file), (file), nullptr)
KORVATH_SDL(void*, SDL_LoadFunction, (void* handle, const char* name), (handle, name), nullptr)

// The window and what it draws with.
KORVATH_SDL(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
            (title, x, y, w, h, flags), nullptr)
KORVATH_SDL(void, SDL_DestroyWindow, (SDL_Window * window), (window), void())
KORVATH_SDL(void, SDL_SetWindowTitle, (SDL_Window * window, const char* title), (window, title), void())
KORVATH_SDL(void, SDL_SetWindowSize, (SDL_Window * window, int w, int h), (window, w, h), void())
KORVATH_SDL(void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h), void())
KORVATH_SDL(void, SDL_SetWindowPosition, (SDL_Window * window, int x, int y), (window, x, y), void())
KORVATH_SDL(void, SDL_GetWindowPosition, (SDL_Window * window, int* x, int* y), (window, x, y), void())
KORVATH_SDL(void, SDL_SetWindowBordered, (SDL_Window * window, SDL_bool bordered), (window, bordered), void())
KORVATH_SDL(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags), -1)
KORVATH_SDL(void, SDL_RaiseWindow, (SDL_Window * window), (window), void())
KORVATH_SDL(int, SDL_GetWindowDisplayIndex, (SDL_Window * window), (window), -1)
KORVATH_SDL(SDL_bool, SDL_GetWindowWMInfo, (SDL_Window * window, SDL_SysWMinfo* info), (window, info), SDL_FALSE)
KORVATH_SDL(int, SDL_GetDisplayBounds, (int display, SDL_Rect* rect), (display, rect), -1)
KORVATH_SDL(int, SDL_GetDisplayUsableBounds, (int display, SDL_Rect* rect), (display, rect), -1)
KORVATH_SDL(SDL_Renderer*, SDL_CreateRenderer, (SDL_Window * window, int index, Uint32 flags), (window, index, flags),
            nullptr)
KORVATH_SDL(void, SDL_DestroyRenderer, (SDL_Renderer * renderer), (renderer), void())
KORVATH_SDL(int, SDL_GetRendererOutputSize, (SDL_Renderer * renderer, int* w, int* h), (renderer, w, h), -1)
KORVATH_SDL(SDL_Texture*, SDL_CreateTexture, (SDL_Renderer * renderer, Uint32 format, int access, int w, int h),
            (renderer, format, access, w, h), nullptr)
KORVATH_SDL(void, SDL_DestroyTexture, (SDL_Texture * texture), (texture), void())
KORVATH_SDL(int, SDL_UpdateTexture, (SDL_Texture * texture, const SDL_Rect* rect, const void* pixels, int pitch),
            (texture, rect, pixels, pitch), -1)
KORVATH_SDL(int, SDL_SetRenderDrawColor, (SDL_Renderer * renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a),
            (renderer, r, g, b, a), -1)
KORVATH_SDL(int, SDL_RenderClear, (SDL_Renderer * renderer), (renderer), -1)
KORVATH_SDL(int, SDL_RenderCopy,
            (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect* destination),
            (renderer, texture, source, destination), -1)
KORVATH_SDL(void, SDL_RenderPresent, (SDL_Renderer * renderer), (renderer), void())
KORVATH_SDL(int, SDL_GetNumVideoDisplays, (void), (), 0)
KORVATH_SDL(int, SDL_ShowCursor, (int toggle), (toggle), -1)
KORVATH_SDL(int, SDL_GetRendererInfo, (SDL_Renderer * renderer, SDL_RendererInfo* info), (renderer, info), -1)
KORVATH_SDL(int, SDL_SetRenderTarget, (SDL_Renderer * renderer, SDL_Texture* texture), (renderer, texture), -1)
KORVATH_SDL(int, SDL_SetTextureBlendMode, (SDL_Texture * texture, SDL_BlendMode mode), (texture, mode), -1)
KORVATH_SDL(int, SDL_SetTextureScaleMode, (SDL_Texture * texture, SDL_ScaleMode mode), (texture, mode), -1)
KORVATH_SDL(int, SDL_LockTexture, (SDL_Texture * texture, const SDL_Rect* rect, void** pixels, int* pitch),
            (texture, rect, pixels, pitch), -1)
KORVATH_SDL(void, SDL_UnlockTexture, (SDL_Texture * texture), (texture), void())
KORVATH_SDL(int, SDL_RenderFillRects, (SDL_Renderer * renderer, const SDL_Rect* rects, int count),
            (renderer, rects, count), -1)
KORVATH_SDL(int, SDL_RenderCopyF,
            (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_Rect* source, const SDL_FRect* destination),
            (renderer, texture, source, destination), -1)

// Events.
KORVATH_SDL(int, SDL_PollEvent, (SDL_Event * event), (event), 0)
KORVATH_SDL(int, SDL_WaitEventTimeout, (SDL_Event * event, int timeout), (event, timeout), 0)
KORVATH_SDL(void, SDL_PumpEvents, (void), (), void())

// The speaker.
KORVATH_SDL(SDL_AudioDeviceID, SDL_OpenAudioDevice,
            (const char* device, int capture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained, int changes),
            (device, capture, desired, obtained, changes), 0)
KORVATH_SDL(void, SDL_CloseAudioDevice, (SDL_AudioDeviceID device), (device), void())
KORVATH_SDL(void, SDL_PauseAudioDevice, (SDL_AudioDeviceID device, int pause), (device, pause), void())
KORVATH_SDL(int, SDL_QueueAudio, (SDL_AudioDeviceID device, const void* data, Uint32 length), (device, data, length),
            -1)
KORVATH_SDL(Uint32, SDL_GetQueuedAudioSize, (SDL_AudioDeviceID device), (device), 0)
KORVATH_SDL(void, SDL_LockAudioDevice, (SDL_AudioDeviceID device), (device), void())
KORVATH_SDL(void, SDL_UnlockAudioDevice, (SDL_AudioDeviceID device), (device), void())

// The pads.
KORVATH_SDL(SDL_GameController*, SDL_GameControllerOpen, (int joystick), (joystick), nullptr)
KORVATH_SDL(void, SDL_GameControllerClose, (SDL_GameController * pad), (pad), void())
KORVATH_SDL(SDL_Joystick*, SDL_GameControllerGetJoystick, (SDL_GameController * pad), (pad), nullptr)
KORVATH_SDL(SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick * joystick), (joystick), -1)
