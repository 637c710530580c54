#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/Form.h"
#include "framework/Screen.h"
#include "platform/Exception.h"
#include "skin/SkinClasses.h"
#include "skin/TbsCompressedStoredSkin.h"
#include "skin/TbsSkinData.h"
#include "skin/TbsStoredSkin.h"

namespace {

class FrameworkEnvironment : public ::testing::Environment {
public:
    void SetUp() override { CreateFrameworkInstance(); }
    void TearDown() override { DestroyFrameworkInstance(); }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new FrameworkEnvironment);

// A form read from a definition text with the framework's and the skin layer's classes.
class SkinnedForm : public TForm {
public:
    explicit SkinnedForm(std::string_view text) : TForm(nullptr) {
        lists_ = {&FrameworkComponentClasses(), &SkinComponentClasses()};
        ReadDefinition(text, lists_);
    }
    TNotifyEvent FindHandler(const std::string& name) override {
        if (name == "Clicked") return [this](TComponent*) { ++clicks; };
        return {};
    }
    template <typename T>
    T* Find(const std::string& name) const { return dynamic_cast<T*>(FindComponent(name)); }
    int clicks = 0;

private:
    std::vector<const ComponentClassList*> lists_;
};

const char* const kSkinComponents = R"(
  object bsSkinData1: TbsSkinData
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

std::string Definition(const std::string& body) {
    return "object Skinned: TForm\n  ClientWidth = 300\n  ClientHeight = 200\n" + std::string(kSkinComponents) + body +
           "end\n";
}

}  // namespace

TEST(SkinData, TheCompressedCopyReadSecondIsInForce) {
    SkinnedForm form(Definition(""));
    auto* data = form.Find<TbsSkinData>("bsSkinData1");
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->Painter(), nullptr);
    EXPECT_EQ(data->SkinOrigin(), form.Find<TbsCompressedStoredSkin>("bsCompressedStoredSkin1"));
    EXPECT_EQ(data->StoredSkin(), form.Find<TbsStoredSkin>("bsStoredSkin1"));
    EXPECT_EQ(form.Find<TbsStoredSkin>("bsStoredSkin1")->FileName(), "SKIN.INI");
    EXPECT_NE(data->Painter()->Find("button"), nullptr);
}

TEST(SkinData, LinksInTheOtherOrderLeaveThePlainCopyInForce) {
    SkinnedForm form(R"(object Skinned: TForm
  object bsSkinData1: TbsSkinData
    CompressedStoredSkin = bsCompressedStoredSkin1
    StoredSkin = bsStoredSkin1
  end
  object bsStoredSkin1: TbsStoredSkin
  end
  object bsCompressedStoredSkin1: TbsCompressedStoredSkin
  end
end)");
    EXPECT_EQ(form.Find<TbsSkinData>("bsSkinData1")->SkinOrigin(), form.Find<TbsStoredSkin>("bsStoredSkin1"));
}

TEST(SkinData, ALinkToAComponentOfAnotherKindFails) {
    try {
        SkinnedForm form(R"(object Skinned: TForm
  object bsSkinData1: TbsSkinData
    StoredSkin = bsCompressedStoredSkin1
  end
  object bsCompressedStoredSkin1: TbsCompressedStoredSkin
  end
end)");
        ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "bsSkinData1: bsCompressedStoredSkin1 is not a stored skin");
    }
}

TEST(SkinData, AFreedStoredSkinLeavesTheSkinInForceLoaded) {
    SkinnedForm form(Definition(""));
    auto* data = form.Find<TbsSkinData>("bsSkinData1");
    TComponent::Free(form.Find<TbsCompressedStoredSkin>("bsCompressedStoredSkin1"));
    EXPECT_EQ(data->CompressedStoredSkin(), nullptr);
    EXPECT_EQ(data->SkinOrigin(), nullptr);
    EXPECT_NE(data->Painter(), nullptr);
}
