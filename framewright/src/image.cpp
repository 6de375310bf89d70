/*
 * Defines the picture's destructor out of line, beside no other code.
 */
#include "image.h"

Image::~Image() {}
