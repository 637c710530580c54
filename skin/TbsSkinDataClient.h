#pragma once
// What a skinned control or skin form offers the skin data it draws with: a call when the skin
// in force changes, so it can repaint with the new one.
class TbsSkinDataClient {
public:
    virtual ~TbsSkinDataClient() = default;
    virtual void SkinChanged() = 0;
};
