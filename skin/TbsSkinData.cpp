/*
 * Holds one loaded skin and shares a single painter for it among the registered clients. Setting a
 * stored-skin link loads that skin and passes it to Apply, which swaps it in, drops the old
 * painter and calls the clients; Painter() then builds the new one on demand. Clients attach and
 * detach through Relink, which keeps their pointer, the client list and the free notifications in
 * step.
 */
#include "skin/TbsSkinData.h"

#include <algorithm>

#include "components/Reader.h"
#include "framework/Screen.h"
#include "platform/Exception.h"
#include "platform/Text.h"
#include "skin/TbsCompressedStoredSkin.h"
#include "skin/TbsStoredSkin.h"

TbsSkinData::TbsSkinData(TComponent* owner) : TComponent(owner) {}

TbsSkinData::~TbsSkinData() = default;

// Both sides learn of the other's end, so a freed stored skin leaves no dangling link.
void TbsSkinData::Link(TComponent* previous, TComponent* next) {
    if (previous && previous != next) previous->RemoveFreeNotification(this);
    if (next) next->FreeNotification(this);
}

// There is no early return for the same component, so setting it again reloads its skin. Passing
// nullptr clears the link only: Apply is not run and the clients hear nothing.
void TbsSkinData::SetStoredSkin(TbsStoredSkin* stored) {
    Link(storedSkin_, stored);
    storedSkin_ = stored;
    if (stored) Apply(stored->LoadSkin(), stored);
}

void TbsSkinData::SetCompressedStoredSkin(TbsCompressedStoredSkin* stored) {
    Link(compressedStoredSkin_, stored);
    compressedStoredSkin_ = stored;
    if (stored) Apply(stored->LoadSkin(), stored);
}

// The skin and painter must be replaced before the clients are called, because they ask for
// Painter() from within SkinChanged. Pointers to the old painter or its elements end here.
void TbsSkinData::Apply(std::shared_ptr<const Skin> skin, TComponent* origin) {
    skin_ = std::move(skin);
    painter_.reset();
    origin_ = origin;
    // A client may leave the list while repainting; walk a copy.
    std::vector<TbsSkinDataClient*> clients = clients_;
    for (TbsSkinDataClient* client : clients) client->SkinChanged();
}

// Built once per skin and kept until the next Apply. At 120 pixels per inch the text scale is 120
// to 96, or 1.25.
const SkinPainter* TbsSkinData::Painter() const {
    if (!painter_ && skin_) {
        painter_ = std::make_unique<SkinPainter>(skin_);
        // The skin is drawn for 96 pixels per inch, as the dialog is designed.
        if (Screen) painter_->SetTextScale(Screen->PixelsPerInch(), 96);
    }
    return painter_.get();
}

// The slot is the client's own pointer, changed between leaving the old list and joining the new
// one. SkinChanged is not called, so the caller must refresh itself afterwards.
void TbsSkinData::Relink(TbsSkinData*& slot, TbsSkinData* data, TComponent& owner, TbsSkinDataClient& client) {
    if (data == slot) return;
    if (slot) {
        slot->RemoveClient(&client);
        slot->RemoveFreeNotification(&owner);
    }
    slot = data;
    if (slot) {
        slot->AddClient(&client);
        slot->FreeNotification(&owner);
    }
}

TbsSkinData* TbsSkinData::Referenced(const TComponent& reader, TComponent* target) {
    auto* data = ComponentAs<TbsSkinData>(target);
    if (!data) throw ComponentError(reader.Name(), target->Name() + " is not a skin data");
    return data;
}

// A client is listed once however often it is added, so it gets one call per change and a single
// RemoveClient takes it out.
void TbsSkinData::AddClient(TbsSkinDataClient* client) {
    if (std::find(clients_.begin(), clients_.end(), client) == clients_.end()) clients_.push_back(client);
}

void TbsSkinData::RemoveClient(TbsSkinDataClient* client) {
    clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

template <typename T>
static T* LinkTarget(const TComponent& self, TComponent* target, const char* what) {
    T* linked = ComponentAs<T>(target);
    if (!linked) throw ComponentError(self.Name(), target->Name() + " is not a " + what);
    return linked;
}

bool TbsSkinData::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    if (SameText(name, "StoredSkin")) {
        // Resolved later, when the named component exists; a component of the wrong kind raises an
        // error instead of leaving the link empty.
        reader.DeferReference(value, [this](TComponent* c) {
            SetStoredSkin(LinkTarget<TbsStoredSkin>(*this, c, "stored skin"));
        });
    } else if (SameText(name, "CompressedStoredSkin")) {
        reader.DeferReference(value, [this](TComponent* c) {
            SetCompressedStoredSkin(LinkTarget<TbsCompressedStoredSkin>(*this, c, "compressed stored skin"));
        });
    } else {
        return TComponent::ReadProperty(name, value, reader);
    }
    return true;
}

void TbsSkinData::Notification(TComponent* component, TOperation operation) {
    if (operation != TOperation::opRemove) return;
    // The skin in force stays loaded: it is our own copy.
    if (component == storedSkin_) storedSkin_ = nullptr;
    if (component == compressedStoredSkin_) compressedStoredSkin_ = nullptr;
    // The origin can be the same component as a link tested above, so these tests are independent
    // and not an else chain.
    if (component == origin_) origin_ = nullptr;
}
