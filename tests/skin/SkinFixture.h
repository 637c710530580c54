/*
 * Builds a small skin in memory, with no file involved. FixtureContent joins the text of
 * FixtureDescription with two pictures made by FixturePicture. Text and pictures depend on each
 * other: the picture count and the rectangles must fit the pictures, or Skin::Load refuses them.
 * SkinModelTest.cpp also replaces exact pieces of the text, so rewording a key or value here can
 * break its cases.
 */
#pragma once
// A small, valid skin for the format tests: two pictures of odd widths (so rows are padded)
// and a description naming one frame object and one control.
#include "skin/SkinContent.h"

#include <string>

inline SkinPicture FixturePicture(int width, int height, int colors) {
    std::vector<SkinColor> palette;
    for (int i = 0; i < colors; ++i) palette.push_back(SkinColor{uint8_t(i * 40), uint8_t(255 - i * 30), uint8_t(i * 7)});
    std::vector<uint8_t> indices;
    // Shifting the pattern by two per row makes neighbouring rows differ: with 3 colours and width
    // 5, row 0 is 0 1 2 0 1 and row 1 is 2 0 1 2 0.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) indices.push_back(static_cast<uint8_t>((x + 2 * y) % colors));
    return SkinPicture(width, height, std::move(palette), std::move(indices));
}

inline std::string FixtureDescription() {
    return "[VERSION]\r\nVersion=1\r\nSkinName=\r\n\r\n"
           "[PICTURES]\r\nMainPicture=main.bmp\r\nCount=1\r\nPicture1=controls.bmp\r\n\r\n"
           "[FORMINFO]\r\nType=form\r\nPicture=0\r\nFrame.Normal=0,0,5,3\r\nFrame.Margins=1,1,1,1\r\n\r\n"
           "[POPUPWINDOW]\r\nType=popupwindow\r\n\r\n"
           "[HINTWINDOW]\r\nType=hintwindow\r\n\r\n"
           "[SKINOBJECTS]\r\nCount=1\r\nObject1=caption\r\n\r\n"
           "[SKINCONTROLS]\r\nCount=1\r\nControl1=button\r\n\r\n"
           "[caption]\r\nType=caption\r\nFont=Microsoft JhengHei,16,1\r\nFontColor=#FFFFFF\r\n\r\n"
           "[button]\r\nType=button\r\nPicture=1\r\nFace.Normal=0,0,3,2\r\nFace.Hot=3,0,3,2\r\n"
           "Face.Margins=1,0,1,0\r\nFace.Transparent=1\r\nFont=Microsoft JhengHei,12,0\r\n"
           "FontColor=#1F2A33\r\nArrowWidth=14\r\n";
}

inline SkinContent FixtureContent() {
    SkinContent content;
    content.description = FixtureDescription();
    content.pictures.main = FixturePicture(5, 3, 3);
    // This is picture 1, since the main picture counts as 0. Face.Hot=3,0,3,2 ends at column 6 of
    // its 7.
    content.pictures.pictures.push_back(FixturePicture(7, 2, 5));
    return content;
}
