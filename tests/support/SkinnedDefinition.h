#pragma once
// The skin components of a skinned test form's definition, as the dialog's own definition holds
// them: the skin data over a plain and a compressed stored skin (both hold the embedded skin; the
// compressed one, linked second, is in force), and the skin form that draws the frame with it.
// A test's definition puts them between its form's properties and its own components.

inline constexpr const char* kSkinComponents = R"(  object bsSkinData1: TbsSkinData
    StoredSkin = bsStoredSkin1
    CompressedStoredSkin = bsCompressedStoredSkin1
  end
  object bsStoredSkin1: TbsStoredSkin
    FileName = 'SKIN.INI'
  end
  object bsCompressedStoredSkin1: TbsCompressedStoredSkin
    FileName = 'SKIN.INI'
  end
)";

inline constexpr const char* kSkinFormComponent = R"(  object bsBusinessSkinForm1: TbsBusinessSkinForm
    SkinData = bsSkinData1
    MenusSkinData = bsSkinData1
  end
)";
