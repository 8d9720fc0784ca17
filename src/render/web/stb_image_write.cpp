// stb_image_write's code for the browser build (the desktop links Debian's libstb): screenshots as PNG.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
