#pragma once
// The skin in force for the controls and forms that name this component as their skin data.
// Its links to the stored skins load a skin as each is resolved; references resolve in reading
// order, so the link read last (the compressed copy in the dialog) is the one in force. Each
// change tells every client so it repaints.
#include <memory>
#include <string>
#include <vector>

#include "components/Component.h"
#include "skin/SkinPainter.h"
#include "skin/TbsSkinDataClient.h"

class TbsStoredSkin;
class TbsCompressedStoredSkin;

class TbsSkinData : public TComponent {
public:
    explicit TbsSkinData(TComponent* owner);
    ~TbsSkinData() override;
    std::string ClassName() const override { return "TbsSkinData"; }

    // The painter of the skin in force, or nullptr while no skin has loaded.
    // Made when first asked for (the frame fits its window to the skin's borders while the
    // definition loads); its bitmaps when first drawn from: the plain copy read first is
    // replaced before anything paints, so its bitmaps are never made.
    const SkinPainter* Painter() const;
    bool Empty() const { return skin_ == nullptr; }
    // Moves a skinned component's link (`slot`) to `data`: the client leaves the old skin
    // data's list and joins the new one's, and both ends learn of each other's end.
    static void Relink(TbsSkinData*& slot, TbsSkinData* data, TComponent& owner, TbsSkinDataClient& client);
    // The skin data a stored reference names, or a failure naming `reader`'s component.
    static TbsSkinData* Referenced(const TComponent& reader, TComponent* target);

    // The stored-skin component whose copy is in force (nullptr: none).
    const TComponent* SkinOrigin() const { return origin_; }

    TbsStoredSkin* StoredSkin() const { return storedSkin_; }
    TbsCompressedStoredSkin* CompressedStoredSkin() const { return compressedStoredSkin_; }
    // Each link loads its skin at once and makes it the one in force.
    void SetStoredSkin(TbsStoredSkin* stored);
    void SetCompressedStoredSkin(TbsCompressedStoredSkin* stored);

    void AddClient(TbsSkinDataClient* client);
    void RemoveClient(TbsSkinDataClient* client);

    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void Apply(std::shared_ptr<const Skin> skin, TComponent* origin);
    void Link(TComponent* previous, TComponent* next);

    std::shared_ptr<const Skin> skin_;

    mutable std::unique_ptr<SkinPainter> painter_;
    TComponent* origin_ = nullptr;
    TbsStoredSkin* storedSkin_ = nullptr;
    TbsCompressedStoredSkin* compressedStoredSkin_ = nullptr;
    std::vector<TbsSkinDataClient*> clients_;
};
