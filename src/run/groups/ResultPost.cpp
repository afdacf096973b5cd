#include "run/groups/ResultPost.h"

#include <cstring>

#include "foundation/RuntimeException.h"

namespace {

// Results travel on the world communicator, whose only other traffic is the set-up; the
// groups' exchanges have communicators of their own.
constexpr int kResultTag = 4242;

template <typename T>
void put(std::vector<char>& out, const T& value) {
  const char* p = reinterpret_cast<const char*>(&value);
  out.insert(out.end(), p, p + sizeof value);
}

void put_text(std::vector<char>& out, const std::string& text) {
  put(out, static_cast<std::uint64_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

class Reader {
 public:
  explicit Reader(const std::vector<char>& bytes) : bytes_(bytes) {}
  template <typename T>
  T take() {
    T value{};
    need(sizeof value);
    std::memcpy(&value, bytes_.data() + at_, sizeof value);
    at_ += sizeof value;
    return value;
  }
  std::string take_text() {
    const auto size = take<std::uint64_t>();
    need(size);
    std::string text(bytes_.data() + at_, size);
    at_ += size;
    return text;
  }
  bool done() const { return at_ == bytes_.size(); }

 private:
  void need(std::uint64_t count) const {
    if (count > bytes_.size() - at_) throw RuntimeException("a result message is cut short");
  }
  const std::vector<char>& bytes_;
  std::size_t at_ = 0;
};

FinishedItem receive_from(const MPI_Status& probed) {
  int count = 0;
  MPI_Get_count(&probed, MPI_BYTE, &count);
  std::vector<char> bytes(static_cast<std::size_t>(count));
  MPI_Recv(bytes.data(), count, MPI_BYTE, probed.MPI_SOURCE, kResultTag, MPI_COMM_WORLD,
           MPI_STATUS_IGNORE);
  return unpack(bytes);
}

}  // namespace

std::vector<char> pack(const FinishedItem& f) {
  std::vector<char> out;
  put(out, f.item);
  for (double v : f.row) put(out, v);
  put_text(out, f.line);
  put_text(out, f.details);
  return out;
}

FinishedItem unpack(const std::vector<char>& bytes) {
  Reader in(bytes);
  FinishedItem f;
  f.item = in.take<std::int64_t>();
  for (double& v : f.row) v = in.take<double>();
  f.line = in.take_text();
  f.details = in.take_text();
  if (!in.done()) throw RuntimeException("a result message is longer than its item");
  return f;
}

ResultPost::~ResultPost() {
  if (sending_ != MPI_REQUEST_NULL) MPI_Wait(&sending_, MPI_STATUS_IGNORE);
}

void ResultPost::send(const FinishedItem& finished) {
  if (sending_ != MPI_REQUEST_NULL) MPI_Wait(&sending_, MPI_STATUS_IGNORE);
  buffer_ = pack(finished);
  MPI_Isend(buffer_.data(), static_cast<int>(buffer_.size()), MPI_BYTE, 0, kResultTag,
            MPI_COMM_WORLD, &sending_);
}

std::optional<FinishedItem> ResultPost::poll() {
  int arrived = 0;
  MPI_Status status;
  MPI_Iprobe(MPI_ANY_SOURCE, kResultTag, MPI_COMM_WORLD, &arrived, &status);
  if (!arrived) return std::nullopt;
  return receive_from(status);
}

FinishedItem ResultPost::receive() {
  MPI_Status status;
  MPI_Probe(MPI_ANY_SOURCE, kResultTag, MPI_COMM_WORLD, &status);
  return receive_from(status);
}
