#pragma once
// The skin being generated: the description and one atlas per picture.
#include "Atlas.h"
#include "ElementWriter.h"
#include "Palette.h"

#include "skin/IniDocument.h"
#include "skin/SkinContent.h"

#include <string>
#include <vector>

// Picture indices as the description names them.
enum PictureIndex { kMainPicture = 0, kActivePicture, kPopupPicture, kMenuItemsPicture, kHintPicture,
                    kControlsPicture, kGridsPicture };

class SkinBuild {
public:
    SkinBuild();

    Atlas& Picture(PictureIndex index) { return atlases_.at(index); }
    // A section listed in [SKINOBJECTS] or [SKINCONTROLS], or one of the window sections.
    ElementWriter AddObject(const std::string& name);
    ElementWriter AddControl(const std::string& name);
    ElementWriter Window(const std::string& name);

    SkinContent Finish();

private:
    ElementWriter AddListed(const std::string& listSection, const std::string& itemKey, const std::string& name,
                            int& count);

    IniDocument description_;
    std::vector<Atlas> atlases_;
    Palette palette_;
    int objectCount_ = 0;
    int controlCount_ = 0;
};
