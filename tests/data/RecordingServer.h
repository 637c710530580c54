#pragma once
// An in-process remote server for the data layer's tests: it records every AS_GetRecords
// request and answers each open with the next prepared packet (or refuses it).
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "data/CustomRemoteServer.h"
#include "data/DataPacket.h"
#include "platform/Exception.h"

struct RecordedRequest {
    std::string provider;
    long count;
    long options;
    std::string commandText;
    TRemoteParams params;
};

class RecordingServer : public TCustomRemoteServer {
public:
    explicit RecordingServer(TComponent* owner) : TCustomRemoteServer(owner) {}

    // The answer to the next open: a packet, or a refusal with this description.
    void Answer(std::vector<uint8_t> packet) { answers_.push_back({std::move(packet), false, {}}); }
    void Refuse(std::string description) { answers_.push_back({{}, true, std::move(description)}); }

    PacketBytes GetRecords(const std::string& provider, long count, long& recsOut, long options,
                           const std::string& commandText, TRemoteParams params) override {
        requests.push_back({provider, count, options, commandText, params});
        if (options == 2) return {};  // the reset
        if (answers_.empty()) throw Exception("no answer prepared");
        Prepared next = std::move(answers_.front());
        answers_.pop_front();
        if (next.refused) throw Exception(next.description);
        recsOut = static_cast<long>(DataPacket::Decode(next.packet).RowCount());
        // Memory of the answer's own, as the real connection hands over the answer's byte array;
        // `answered` sees it go.
        auto bytes = std::make_shared<std::vector<uint8_t>>(std::move(next.packet));
        answered.push_back(bytes);
        return PacketBytes(bytes->data(), bytes->size(), bytes);
    }

    bool LastIsReset() const { return !requests.empty() && requests.back().options == 2; }
    size_t Resets() const {
        size_t n = 0;
        for (const RecordedRequest& r : requests) n += r.options == 2;
        return n;
    }

    std::vector<RecordedRequest> requests;
    // The memory of every packet answered, watched: expired once no one holds it.
    std::vector<std::weak_ptr<const std::vector<uint8_t>>> answered;

private:
    struct Prepared {
        std::vector<uint8_t> packet;
        bool refused;
        std::string description;
    };
    std::deque<Prepared> answers_;
};
