// A picture as a peer program reads it: ImageMagick's `convert` turns any file
// it understands into 8-bit RGB rows, top row first.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct PeerImage {
    bool valid = false;
    unsigned width = 0;
    unsigned height = 0;
    std::vector<unsigned char> rgb;

    const unsigned char* Pixel(long x, long y) const { return rgb.data() + 3 * ((size_t)y * width + (size_t)x); }

    static PeerImage Read(const std::string& path)
    {
        PeerImage image;
        const std::string command = "convert '" + path + "' -alpha off -depth 8 ppm:- 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return image;
        unsigned maxValue = 0;
        if (std::fscanf(pipe, "P6 %u %u %u", &image.width, &image.height, &maxValue) == 3 && maxValue == 255
            && std::fgetc(pipe) != EOF) {
            image.rgb.resize((size_t)image.width * image.height * 3);
            image.valid = std::fread(image.rgb.data(), 1, image.rgb.size(), pipe) == image.rgb.size();
        }
        pclose(pipe);
        return image;
    }
};
