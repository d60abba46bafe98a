// photokestry-raw: LibRaw, apart from the program. LibRaw loops for ever on some damaged files
// and cannot be stopped from outside, so the program runs it here, in a process it can end when
// a deadline passes, with a bound on its memory.
//
//   photokestry-raw OPERATION MEMORY-MB OPTION PARENT-PID SECONDS
//
// The RAW file's bytes are on descriptor 3; the result's bytes go to descriptor 4 (a file the
// program made for them), and one line on standard output says what they are:
//   "ok KEY=VALUE ..."        the operation ended; its values, and descriptor 4's payload
//   "refused TEXT"            LibRaw does not take the file (TEXT: its reason)
// Operations:
//   size     the picture's developed width and height, from the headers alone
//   region   where the sensor data lies: offset and size
//   thumb    the embedded preview: a JPEG, or an 8-bit RGB bitmap with its width and height
//   develop  the sensor data developed into 8-bit RGB (OPTION "turn": the camera's
//            orientation applied, "-" none); with what the decoder met: reads past the file's
//            end, data errors
// It ends itself when its parent goes, and after SECONDS whatever it is doing.
#include <libraw/libraw.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <csignal>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kInput = 3, kOutput = 4;

// What the data-error callback reported while the sensor data was read.
struct DataErrors {
    bool cutShort = false;
    bool corrupt = false;
};

void noteDataError(void *data, const char *, const int offset) {
    auto *errors = static_cast<DataErrors *>(data);
    // LibRaw passes -1 when the file ended before the data did, else where the data broke.
    (offset < 0 ? errors->cutShort : errors->corrupt) = true;
}

// The file as LibRaw reads it, counting what its decoders ask for beyond the file's end: a RAW
// whose sensor data is missing or cut short is decoded all the same, from nothing.
class WatchedStream : public LibRaw_buffer_datastream {
  public:
    WatchedStream(void *buffer, size_t size)
        : LibRaw_buffer_datastream(buffer, size), size_(INT64(size)) {}
    int read(void *ptr, size_t sz, size_t nmemb) override {
        note(tell(), INT64(sz) * INT64(nmemb));
        return LibRaw_buffer_datastream::read(ptr, sz, nmemb);
    }
    int get_char() override {
        note(tell(), 1);
        return LibRaw_buffer_datastream::get_char();
    }
    char *gets(char *s, int sz) override {
        note(tell(), sz);
        return LibRaw_buffer_datastream::gets(s, sz);
    }
    // A decoder that goes to where its data should be, past the end, finds none there.
    int seek(INT64 o, int whence) override {
        const INT64 target = whence == SEEK_SET ? o : whence == SEEK_CUR ? tell() + o : size_ + o;
        if (watching && target > size_)
            beyondEnd += INT64(1) << 40;
        return LibRaw_buffer_datastream::seek(o, whence);
    }
    INT64 beyondEnd = 0;
    bool watching = false;

  private:
    void note(INT64 at, INT64 count) {
        if (watching && count > 0 && at + count > size_)
            beyondEnd += std::min(count, at + count - std::max(at, size_));
    }
    INT64 size_;
};

bool writeOutput(const void *data, size_t size) {
    if (ftruncate(kOutput, off_t(size)) != 0)
        return false;
    const char *p = static_cast<const char *>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(kOutput, p + done, size - done, off_t(done));
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

int refuse(const char *why) {
    std::printf("refused %s\n", why);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 6)
        return 2;
    // Never outlive the program, nor loop for ever unseen.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != std::atol(argv[4]))
        return 3;
    alarm(unsigned(std::max(1, std::atoi(argv[5]))));
    const std::string op = argv[1];
    const long megabytes = std::atol(argv[2]);
    // AddressSanitizer reserves terabytes of address space for itself: a build with it runs
    // unbounded, ended by its deadline alone.
#ifndef __SANITIZE_ADDRESS__
    if (megabytes > 0) {
        const rlim_t bytes = rlim_t(megabytes) << 20;
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
    }
#else
    (void)megabytes;
#endif
    const bool turn = argc > 3 && std::strcmp(argv[3], "turn") == 0;
    struct stat st {};
    if (fstat(kInput, &st) != 0 || st.st_size <= 0)
        return refuse("no file");
    void *mapped = mmap(nullptr, size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_PRIVATE, kInput, 0);
    if (mapped == MAP_FAILED)
        return refuse("the file cannot be mapped");
    const size_t size = size_t(st.st_size);

    // LibRaw reads through the stream until it goes: the stream outlives it.
    auto stream = std::make_unique<WatchedStream>(mapped, size);
    auto raw = std::make_unique<LibRaw>();
    DataErrors errors;
    raw->set_dataerror_handler(noteDataError, &errors);
    raw->imgdata.params.output_bps = 8;
    if (!turn)
        raw->imgdata.params.user_flip = 0;
    const int opened = raw->open_datastream(stream.get());
    if (opened != LIBRAW_SUCCESS)
        return refuse(libraw_strerror(opened));

    if (op == "size") {
        std::printf("ok width=%d height=%d\n", raw->imgdata.sizes.width, raw->imgdata.sizes.height);
        return 0;
    }
    if (op == "region") {
        const libraw_internal_data_t *internal = raw->get_internal_data_pointer();
        std::printf("ok offset=%lld size=%lld\n",
                    static_cast<long long>(internal->unpacker_data.data_offset),
                    static_cast<long long>(internal->unpacker_data.data_size));
        return 0;
    }
    if (op == "thumb") {
        int rc = raw->unpack_thumb();
        if (rc != LIBRAW_SUCCESS)
            return refuse(libraw_strerror(rc));
        libraw_processed_image_t *thumb = raw->dcraw_make_mem_thumb(&rc);
        if (!thumb)
            return refuse(libraw_strerror(rc));
        const bool jpeg = thumb->type == LIBRAW_IMAGE_JPEG;
        const bool bitmap =
            thumb->type == LIBRAW_IMAGE_BITMAP && thumb->colors == 3 && thumb->bits == 8;
        if ((!jpeg && !bitmap) || !writeOutput(thumb->data, thumb->data_size)) {
            LibRaw::dcraw_clear_mem(thumb);
            return refuse("the preview is in a form we cannot use");
        }
        std::printf("ok kind=%s width=%d height=%d\n", jpeg ? "jpeg" : "rgb", thumb->width,
                    thumb->height);
        LibRaw::dcraw_clear_mem(thumb);
        return 0;
    }
    if (op == "develop") {
        stream->watching = true;
        const int unpacked = raw->unpack();
        stream->watching = false;
        const int processed = unpacked == LIBRAW_SUCCESS ? raw->dcraw_process() : unpacked;
        int err = 0;
        libraw_processed_image_t *img =
            processed == LIBRAW_SUCCESS ? raw->dcraw_make_mem_image(&err) : nullptr;
        const bool usable = img && img->type == LIBRAW_IMAGE_BITMAP && img->colors == 3 &&
                            img->bits == 8 && writeOutput(img->data, img->data_size);
        std::printf("ok developed=%d width=%d height=%d beyond=%lld cutshort=%d corrupt=%d "
                    "unpacked=%d processed=%d\n",
                    usable ? 1 : 0, img ? img->width : 0, img ? img->height : 0,
                    static_cast<long long>(stream->beyondEnd), errors.cutShort ? 1 : 0,
                    errors.corrupt ? 1 : 0, unpacked, processed);
        if (img)
            LibRaw::dcraw_clear_mem(img);
        return 0;
    }
    return refuse("no such operation");
}
