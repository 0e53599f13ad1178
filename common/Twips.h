#pragma once

namespace hostrake {

// Window geometry is designed in twips (1/1440 inch). At 96 dots per inch a
// device-independent pixel is 15 twips; Qt's own high-dpi scaling does the rest.
constexpr int TwipsPerPixel = 15;
constexpr int twipsToPixels(int twips)
{
    return twips / TwipsPerPixel;
}
constexpr double twipsToPixelsF(double twips)
{
    return twips / TwipsPerPixel;
}
constexpr int pixelsToTwips(int pixels)
{
    return pixels * TwipsPerPixel;
}

} // namespace hostrake
