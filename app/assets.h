#pragma once

// The background picture, a JPEG file embedded in the program image.
extern "C" const unsigned char BackgroundPicture[];
extern "C" const unsigned char BackgroundPictureEnd[];
