#include "Platform/Unix/WinInet/HttpTransfer.h"

#include "Platform/Unix/WinInet.h"
#include "Platform/Unix/WinInet/Text.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <mutex>

namespace platform::inet {

namespace {

// The ring holds a few network blocks, so the reader and the socket rarely wait for each other.
constexpr size_t kRingSize = 512 * 1024;
// Receive blocks the size the curl tool uses; small enough to stay in cache for the copy out.
constexpr long kNetworkBlock = 100 * 1024;
constexpr long kMaxRedirects = 30;
// curl is re-entered at least this often to run its own timers.
constexpr long kPollSliceMs = 1000;

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

bool HasField(const std::vector<std::pair<std::string, std::string>>& fields,
              const char* name) {
  for (const auto& field : fields) {
    if (EqualsIgnoreCase(field.first, name)) return true;
  }
  return false;
}

// OpenSSL's certificate verification results (X509_V_ERR_*) that WinINet tells apart.
DWORD ErrorFromCertificate(long verifyResult) {
  switch (verifyResult) {
    case 9:   // not yet valid
    case 10:  // expired
      return ERROR_INTERNET_SEC_CERT_DATE_INVALID;
    case 62:  // host name mismatch
    case 64:  // IP address mismatch
      return ERROR_INTERNET_SEC_CERT_CN_INVALID;
    case 2:   // issuer unknown
    case 18:  // self-signed leaf
    case 19:  // self-signed root in chain
    case 20:  // local issuer unknown
    case 21:  // unable to verify the leaf
    case 24:  // invalid CA
    case 27:  // untrusted
      return ERROR_INTERNET_INVALID_CA;
    default:
      return ERROR_INTERNET_SEC_CERT_ERRORS;
  }
}

}  // namespace

HttpTransfer::HttpTransfer() : ring(kRingSize) {}

HttpTransfer::~HttpTransfer() { Release(); }

void HttpTransfer::Release() {
  if (multi != nullptr && easy != nullptr) curl_multi_remove_handle(multi, easy);
  if (easy != nullptr) curl_easy_cleanup(easy);
  if (multi != nullptr) curl_multi_cleanup(multi);
  if (headerList != nullptr) curl_slist_free_all(headerList);
  easy = nullptr;
  multi = nullptr;
  headerList = nullptr;
}

DWORD HttpTransfer::Start(const TransferSettings& settings) {
  InitCurlOnce();
  Release();
  ring = ByteRing(kRingSize);
  response = ResponseHead();
  headComplete = paused = done = false;
  failure = refusal = 0;
  followRedirects = settings.followRedirects;
  allowHttpsToHttp = settings.allowHttpsToHttp;
  receiveTimeoutMs = settings.receiveTimeoutMs;

  easy = curl_easy_init();
  multi = curl_multi_init();
  if (easy == nullptr || multi == nullptr) return ERROR_NOT_ENOUGH_MEMORY;

  errorText[0] = 0;
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(easy, CURLOPT_URL, settings.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kNetworkBlock);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeoutMs));
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, settings.followRedirects ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, settings.agent.c_str());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpTransfer::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpTransfer::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  if (const char* bundle = std::getenv("CURL_CA_BUNDLE"); bundle != nullptr && *bundle != 0) {
    curl_easy_setopt(easy, CURLOPT_CAINFO, bundle);
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
  }

  if (settings.accessType == INTERNET_OPEN_TYPE_DIRECT) {
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
  } else if (settings.accessType == INTERNET_OPEN_TYPE_PROXY) {
    curl_easy_setopt(easy, CURLOPT_PROXY, settings.proxy.c_str());
    curl_easy_setopt(easy, CURLOPT_NOPROXY, settings.proxyBypass.c_str());
  }

  const std::string& verb = settings.verb;
  if (verb == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (verb == "POST" || settings.hasBody) {
    // WinINet sends exactly the caller's bytes, with a Content-Length even when there are none.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(settings.body.size()));
    curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, settings.body.data());
    if (verb != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, verb.c_str());
  } else if (verb != "GET") {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, verb.c_str());
  }

  // Only the caller's headers: none of curl's defaults that WinINet would not send.
  for (const auto& field : settings.headers) {
    std::string line = field.first + (field.second.empty() ? ";" : ": " + field.second);
    headerList = curl_slist_append(headerList, line.c_str());
  }
  for (const char* name : {"Accept", "Expect", "Content-Type"}) {
    if (!HasField(settings.headers, name)) {
      headerList = curl_slist_append(headerList, (std::string(name) + ":").c_str());
    }
  }
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);

  if (curl_multi_add_handle(multi, easy) != CURLM_OK) return ERROR_INTERNET_INTERNAL_ERROR;
  DWORD result = Pump([this] { return headComplete; });
  if (result == 0 && !headComplete) result = ERROR_HTTP_INVALID_SERVER_RESPONSE;
  return result;
}

DWORD HttpTransfer::WaitForData(DWORD* available) {
  DWORD result = Pump([this] { return ring.size() > 0; });
  *available = static_cast<DWORD>(std::min<size_t>(ring.size(), 0xFFFFFFFFu));
  // Bytes already received are handed out before a failure that came after them.
  return ring.size() > 0 ? 0 : result;
}

DWORD HttpTransfer::Read(char* buffer, DWORD size, DWORD* read) {
  DWORD total = static_cast<DWORD>(ring.Pop(buffer, size));
  DWORD result = 0;
  if (total < size) {
    // The rest goes from the network straight into the caller's buffer, without the ring.
    direct = buffer + total;
    directSpace = size - total;
    directFilled = 0;
    result = Pump([this] { return directFilled == directSpace; });
    total += static_cast<DWORD>(directFilled);
    direct = nullptr;
    directSpace = directFilled = 0;
  }
  *read = total;
  // A failure is reported once everything before it has been read.
  return total > 0 ? 0 : result;
}

template <typename Ready>
DWORD HttpTransfer::Pump(Ready ready) {
  using Clock = std::chrono::steady_clock;
  // The receive timeout counts while the caller waits, not while it is busy elsewhere.
  lastProgress = Clock::now();
  while (!ready()) {
    if (done) return failure;
    if (paused && ring.space() > 0) {
      // May deliver the held block at once, and pause again if it still does not fit.
      paused = false;
      curl_easy_pause(easy, CURLPAUSE_CONT);
      continue;
    }
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      done = true;
      failure = ERROR_INTERNET_INTERNAL_ERROR;
      return failure;
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
        done = true;
        failure = refusal != 0                       ? refusal
                  : message->data.result == CURLE_OK ? 0
                                                     : ErrorFromCurl(message->data.result);
      }
    }
    if (ready() || done || (paused && ring.space() > 0)) continue;

    int events = 0;
    curl_multi_poll(multi, nullptr, 0, kPollSliceMs, &events);
    auto now = Clock::now();
    bool limited = receiveTimeoutMs != 0 && receiveTimeoutMs != 0xFFFFFFFFu;
    if (limited && now - lastProgress >= std::chrono::milliseconds(receiveTimeoutMs)) {
      // Connecting has its own limit inside curl; this one is for a silent peer.
      curl_off_t connected = 0;
      curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
      if (connected > 0) {
        done = true;
        failure = ERROR_INTERNET_TIMEOUT;
        return failure;
      }
    }
  }
  return 0;
}

size_t HttpTransfer::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto* transfer = static_cast<HttpTransfer*>(self);
  size_t length = size * count;
  transfer->lastProgress = std::chrono::steady_clock::now();
  std::string line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  ResponseHead& head = transfer->response;

  if (line.compare(0, 5, "HTTP/") == 0) {
    // A new response begins (after an interim one or a redirect): forget the previous one.
    head = ResponseHead();
    transfer->headComplete = false;
    size_t space = line.find(' ');
    head.version = line.substr(0, space);
    if (space != std::string::npos) {
      head.statusCode = std::atoi(line.c_str() + space + 1);
      size_t text = line.find(' ', space + 1);
      if (text != std::string::npos) head.statusText = Trim(line.substr(text + 1));
    }
  } else if (line.empty()) {
    int code = head.statusCode;
    bool interim = code >= 100 && code < 200;
    bool followed = transfer->followRedirects && code >= 300 && code < 400 &&
                    HasField(head.fields, "Location");
    if (!interim) {
      transfer->refusal = transfer->CheckHead(followed);
      // Stops the transfer before a refused response reaches the caller or a redirect is sent.
      if (transfer->refusal != 0) return 0;
    }
    if (!interim && !followed) transfer->headComplete = true;
  } else if ((line[0] == ' ' || line[0] == '\t') && !head.fields.empty()) {
    head.fields.back().second += " " + Trim(line);
  } else {
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
      head.fields.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
  }
  return length;
}

std::string HttpTransfer::EffectiveUrl() const {
  const char* url = nullptr;
  if (easy != nullptr) curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
  return url != nullptr ? url : std::string();
}

DWORD HttpTransfer::CheckHead(bool followed) {
  std::string length;
  bool seen = false;
  for (const auto& field : response.fields) {
    if (!EqualsIgnoreCase(field.first, "Content-Length")) continue;
    // One value per field or a list ("5, 5"): every value must be the same number.
    size_t begin = 0;
    while (begin <= field.second.size()) {
      size_t end = field.second.find(',', begin);
      if (end == std::string::npos) end = field.second.size();
      std::string value = Trim(field.second.substr(begin, end - begin));
      if (!seen) length = value;
      seen = true;
      if (value != length) return ERROR_HTTP_INVALID_SERVER_RESPONSE;
      begin = end + 1;
    }
  }
  // A repeated length ("100, 100") is that one number to whoever asks.
  for (auto& field : response.fields) {
    if (EqualsIgnoreCase(field.first, "Content-Length")) field.second = length;
  }
  if (followed && !allowHttpsToHttp) {
    const char* current = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &current);
    std::string location;
    for (const auto& field : response.fields) {
      if (EqualsIgnoreCase(field.first, "Location")) location = field.second;
    }
    // A relative target keeps the scheme; only an absolute http: one leaves TLS behind.
    auto hasScheme = [](const std::string& url, const char* scheme) {
      size_t length = std::strlen(scheme);
      return url.size() >= length && EqualsIgnoreCase(url.substr(0, length), scheme);
    };
    if (current != nullptr && hasScheme(current, "https:") && hasScheme(location, "http:")) {
      return ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR;
    }
  }
  return 0;
}

size_t HttpTransfer::OnBody(char* data, size_t size, size_t count, void* self) {
  auto* transfer = static_cast<HttpTransfer*>(self);
  size_t length = size * count;
  // Bodies of interim and followed responses are not the caller's.
  if (!transfer->headComplete) return length;
  ByteRing& ring = transfer->ring;
  if (transfer->direct != nullptr) {
    // A reader is waiting: fill its buffer, keep what does not fit.
    size_t taken = std::min(length, transfer->directSpace - transfer->directFilled);
    if (length - taken <= ring.space()) {
      std::memcpy(transfer->direct + transfer->directFilled, data, taken);
      transfer->directFilled += taken;
      ring.Push(data + taken, length - taken);
      transfer->lastProgress = std::chrono::steady_clock::now();
      return length;
    }
  }
  ring.GrowWhileEmpty(length);
  if (ring.space() < length) {
    transfer->paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  ring.Push(data, length);
  transfer->lastProgress = std::chrono::steady_clock::now();
  return length;
}

DWORD HttpTransfer::ErrorFromCurl(int code) const {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL: return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_URL_MALFORMAT: return ERROR_INTERNET_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING: return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_TOO_MANY_REDIRECTS: return ERROR_HTTP_REDIRECT_FAILED;
    case CURLE_OUT_OF_MEMORY: return ERROR_NOT_ENOUGH_MEMORY;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_PEER_FAILED_VERIFICATION: {
      long verifyResult = 0;
      curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
      // curl checks the name itself, after the chain, and says so only in its message.
      if (std::strstr(errorText, "target host name") != nullptr) {
        return ERROR_INTERNET_SEC_CERT_CN_INVALID;
      }
      return ErrorFromCertificate(verifyResult);
    }
    case CURLE_RECV_ERROR: {
      long osError = 0;
      curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osError);
      return osError == ECONNRESET ? ERROR_INTERNET_CONNECTION_RESET
                                   : ERROR_INTERNET_CONNECTION_ABORTED;
    }
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE: return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_WRITE_ERROR: return ERROR_INTERNET_OPERATION_CANCELLED;
    default: return ERROR_INTERNET_INTERNAL_ERROR;
  }
}

}  // namespace platform::inet
