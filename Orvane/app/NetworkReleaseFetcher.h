#pragma once

#include "app/ReleaseFetcher.h"

#include <memory>

class QNetworkAccessManager;

namespace orvane {

// The release record over HTTP(S) with QNetworkAccessManager. The request's own attributes (cache,
// timeout, redirects) are the caller's; this caps the answer at maximumBodyBytes, aborting as soon as
// more arrives or is announced, and takes the request's transfer timeout as the deadline of the whole
// get (connecting, every redirect and the transfer together), after which there is no answer.
class NetworkReleaseFetcher final : public ReleaseFetcher {
public:
    NetworkReleaseFetcher();
    ~NetworkReleaseFetcher() override;

    QCoro::Task<ReleaseAnswer> get(QNetworkRequest request) override;

private:
    std::unique_ptr<QNetworkAccessManager> m_manager; // made on first use, on the GUI thread
};

} // namespace orvane
