/*
 * Wraps the system's edit in a painted margin and gives it the skin's font and colours.
 * WM_NCCALCSIZE reserves the margin, PaintFrame draws in it, and CN_CTLCOLOREDIT supplies the
 * colours inside. A skin change passes through SkinChanged, which renews the font and repaints
 * both areas. The skin element is looked up again at each use, and without it the edit gets a
 * plain sunken frame and the base class's colours.
 */
#include "skin/TbsSkinEdit.h"

#include "components/Reader.h"
#include "platform/Exception.h"
#include "platform/Text.h"
#include "platform/Win32Handle.h"
#include "skin/SkinControlPainter.h"
#include "skin/TbsSkinData.h"

namespace {
constexpr int kFrame = 3;  // room for the skin's frame around the system's edit
}

TbsSkinEdit::TbsSkinEdit(TComponent* owner) : TCustomEdit(owner) {}

TbsSkinEdit::~TbsSkinEdit() {
    if (skinData_) skinData_->RemoveClient(this);
}

void TbsSkinEdit::SetSkinData(TbsSkinData* data) {
    if (data == skinData_) return;
    // The edit is passed twice, as the component to notify and as the client to call. Relink does
    // not refresh it, hence the SkinChanged call below.
    TbsSkinData::Relink(skinData_, data, *this, *this);
    SkinChanged();
}

void TbsSkinEdit::Notification(TComponent* component, TOperation operation) {
    TCustomEdit::Notification(component, operation);
    if (operation == TOperation::opRemove && component == skinData_) skinData_ = nullptr;
}

void TbsSkinEdit::SkinChanged() {
    // The brush holds the old skin's colour, so it must go before the redraw; the next colour
    // request makes a new one.
    background_.reset();
    ApplySkinFont();
    if (HandleAllocated())
        ::RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE);
}

// The system's border styles are removed because PaintFrame draws the whole border itself.
void TbsSkinEdit::CreateParams(TCreateParams& params) {
    TCustomEdit::CreateParams(params);
    params.style &= ~WS_BORDER;
    params.exStyle &= ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE);
}

void TbsSkinEdit::CreateWnd() {
    TCustomEdit::CreateWnd();
    // SkinChanged can't set the font while there is no window, so it is set here. The
    // frame-changed call after it makes Windows ask for the client area again, which puts the
    // margin in force.
    ApplySkinFont();
    ::SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The edit only borrows the font it is sent. Without a window or a skin element nothing is sent,
// and the edit keeps the font it has.
void TbsSkinEdit::ApplySkinFont() {
    const SkinPainter* painter = skinData_ ? skinData_->Painter() : nullptr;
    const SkinElement* edit = painter ? painter->Find(skinDataName_) : nullptr;
    if (edit && HandleAllocated())
        ::SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(painter->Font(*edit)), TRUE);
}

void TbsSkinEdit::PaintFrame() {
    const SkinPainter* painter = skinData_ ? skinData_->Painter() : nullptr;
    const SkinElement* edit = painter ? painter->Find(skinDataName_) : nullptr;
    WindowDc whole = WindowDc::WholeWindow(Handle());
    HDC dc = whole.get();
    RECT window;
    ::GetWindowRect(Handle(), &window);
    // Window coordinates start at 0,0 in this device context. Cutting out the inside keeps the
    // frame from covering the text: a 120 by 21 window excludes 3,3 to 117,18.
    RECT outer{0, 0, window.right - window.left, window.bottom - window.top};
    ::ExcludeClipRect(dc, kFrame, kFrame, outer.right - kFrame, outer.bottom - kFrame);
    if (edit) {
        // Disabled is tested first, so it wins over focus.
        SkinState state = !Enabled() ? SkinState::Disabled : (Focused() ? SkinState::Focused : SkinState::Normal);
        SkinControlPainter(*painter).DrawEditFrame(dc, outer, *edit, state);
    } else {
        ::FillRect(dc, &outer, ::GetSysColorBrush(COLOR_WINDOW));
        ::DrawEdge(dc, &outer, EDGE_SUNKEN, BF_RECT);
    }
}

LRESULT TbsSkinEdit::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_NCCALCSIZE: {
            // Shrinking the rectangle in place sets the client area: 120 by 21 becomes 114 by 15.
            auto* r = reinterpret_cast<RECT*>(lp);  // both forms start with the window rectangle
            ::InflateRect(r, -kFrame, -kFrame);
            return 0;
        }
        case WM_NCPAINT:
            PaintFrame();
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            // The base class handles the focus change first, so the frame is drawn for the new
            // state. Windows sends no frame paint for a focus change, hence the direct call, made
            // only if the window still exists.
            LRESULT result = TCustomEdit::WndProc(msg, wp, lp);
            if (HandleAllocated()) PaintFrame();
            return result;
        }
        case CN_CTLCOLOREDIT: {
            const SkinPainter* painter = skinData_ ? skinData_->Painter() : nullptr;
            const SkinElement* edit = painter ? painter->Find(skinDataName_) : nullptr;
            if (edit) {
                HDC dc = reinterpret_cast<HDC>(wp);
                COLORREF back = painter->Color(*edit, "Color", ::GetSysColor(COLOR_WINDOW));
                ::SetTextColor(dc, painter->TextColor(*edit, SkinState::Normal));
                ::SetBkColor(dc, back);
                // The control fills with this brush after the message returns, so it is kept as a
                // member and reused until the skin changes. It has the same colour as the text
                // background, so no boxes show behind the letters.
                if (!background_) background_.reset(::CreateSolidBrush(back));
                return reinterpret_cast<LRESULT>(background_.get());
            }
            break;
        }
        default:
            break;
    }
    return TCustomEdit::WndProc(msg, wp, lp);
}

bool TbsSkinEdit::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    if (SameText(name, "SkinData")) {
        reader.DeferReference(value, [this](TComponent* c) {
            SetSkinData(TbsSkinData::Referenced(*this, c));
        });
    } else if (SameText(name, "SkinDataName")) {
        // Only stored: the font and frame look the name up when they next need it.
        skinDataName_ = reader.Text(value);
    } else if (SameText(name, "EditMask") || SameText(name, "DefaultFont.Height") || SameText(name, "DefaultFont.Name") ||
               SameText(name, "UseSkinFont")) {
        // no edit mask here; the fall-back font serves only without a skin
    } else {
        return TCustomEdit::ReadProperty(name, value, reader);
    }
    return true;
}
