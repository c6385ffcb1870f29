/*
 * Performs one blocking HTTP GET by starting a Qt network reply and running a local QEventLoop
 * until the reply finishes. Each chunk that arrives is fed into a TIncomingFile. Three things can
 * end the transfer early: a single-shot connect timer that runs until the request is sent, a
 * Content-Length the file cannot fit, and a chunk the file refuses. Each of these goes through
 * stop, which keeps only the first reason and aborts the reply. After the loop, Qt's own error
 * state is translated only when no such reason was recorded.
 */
#include "update/http_transfer.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace velmora::update {

TTransferResult Transfer(const QUrl& url, TIncomingFile& file, const TTransferTimeouts& timeouts,
                         const TTransferProgress& progress) {
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  // When no data moves for this many milliseconds, Qt aborts the reply itself, and the reply then
  // reports OperationCanceledError.
  request.setTransferTimeout(timeouts.StallMs);
  // Redirects from HTTPS to HTTP are not followed.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = manager.get(request);
  TTransferEnd end = TTransferEnd::kDone;
  // The first reason to stop wins; the abort it causes is no error of its own.
  const auto stop = [&](TTransferEnd why) {
    if (end == TTransferEnd::kDone) {
      end = why;
    }
    // An aborted reply still emits finished, so the event loop below exits either way.
    reply->abort();
  };

  QTimer connect_timer;
  connect_timer.setSingleShot(true);
  // Using reply as the context ties this lambda to the reply's lifetime.
  QObject::connect(&connect_timer, &QTimer::timeout, reply, [&] { stop(TTransferEnd::kConnectTimedOut); });
  // Once the request is on its way the connect timeout no longer applies, and only StallMs limits
  // the transfer.
  QObject::connect(reply, &QNetworkReply::requestSent, &connect_timer, &QTimer::stop);
  // A server that announces more than the file may hold is not listened to any further.
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // The limit is checked on the headers, before any body is read: with a limit of 1000 and a
    // Content-Length of 5000, the transfer stops here.
    if (length.isValid() && !file.Fits(length.toULongLong())) {
      stop(TTransferEnd::kTooLong);
    }
  });
  const auto take = [&] {
    // After a stop, later data is ignored, so nothing past the cause of the stop is hashed or
    // written.
    if (end != TTransferEnd::kDone) {
      return;
    }
    switch (file.Take(reply->readAll())) {
      case TIncomingFile::TTake::kTaken:
        break;
      case TIncomingFile::TTake::kTooLong:
        stop(TTransferEnd::kTooLong);
        break;
      case TIncomingFile::TTake::kWriteFailed:
        stop(TTransferEnd::kWriteFailed);
        break;
    }
  };
  QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
  if (progress) {
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [&](qint64 bytes, qint64 total) { progress(bytes, total); });
  }
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  connect_timer.start(timeouts.ConnectMs);
  // The call blocks here, and the reply's signals, readyRead included, are handled inside this
  // loop.
  loop.exec();
  connect_timer.stop();
  // Bytes still buffered when finished arrives have not been seen by readyRead, so they are taken
  // here.
  if (reply->bytesAvailable() > 0) {
    take();
  }

  TTransferResult result{end, {}};
  // Qt's error is used only when nothing here stopped the transfer, because an abort caused by
  // stop also sets OperationCanceledError and must keep the reason that stop recorded.
  if (end == TTransferEnd::kDone && reply->error() != QNetworkReply::NoError) {
    // Qt ends a transfer that outlived its stall timeout as cancelled; nothing here cancelled this one.
    result.End = reply->error() == QNetworkReply::OperationCanceledError ? TTransferEnd::kStalled
                                                                         : TTransferEnd::kFailed;
    result.Error = reply->errorString();
  }
  return result;
}

}  // namespace velmora::update
