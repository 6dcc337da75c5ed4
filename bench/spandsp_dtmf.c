/* The peer's chain from a sound file to keys, as a user of the public libraries would put it
 * together: libsndfile reads the file as 16-bit frames, the channels are mixed to mono, libsoxr
 * brings any other rate to the 8000 Hz that SpanDSP's DTMF receiver runs at, and the receiver
 * prints each key it hears. Built and run by bench/rates_speed.sh beside korvale-decode.
 *   spandsp_dtmf FILE */
#include <sndfile.h>
#include <soxr.h>
#include <spandsp.h>

#include <stdio.h>
#include <stdlib.h>

enum { Frames = 8192, ReceiverRate = 8000 };

static void PrintKeys(void* user, const char* digits, int count)
{
    (void)user;
    fwrite(digits, 1, (size_t)count, stdout);
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: spandsp_dtmf FILE\n");
        return 2;
    }
    SF_INFO info = {0};
    SNDFILE* file = sf_open(argv[1], SFM_READ, &info);
    if (file == NULL) {
        fprintf(stderr, "Cannot open %s: %s\n", argv[1], sf_strerror(NULL));
        return 1;
    }
    const int channels = info.channels;
    short* frames = malloc(sizeof(short) * Frames * (size_t)channels);
    short* mono = malloc(sizeof(short) * Frames);
    short* resampled = malloc(sizeof(short) * (Frames * (size_t)ReceiverRate / (size_t)info.samplerate + 64));
    soxr_t resampler = NULL;
    if (info.samplerate != ReceiverRate) {
        const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
        soxr_error_t error = NULL;
        resampler = soxr_create(info.samplerate, ReceiverRate, 1, &error, &io, NULL, NULL);
        if (error != NULL) {
            fprintf(stderr, "Cannot resample %s: %s\n", argv[1], error);
            return 1;
        }
    }
    dtmf_rx_state_t* receiver = dtmf_rx_init(NULL, PrintKeys, NULL);
    for (;;) {
        const sf_count_t got = sf_readf_short(file, frames, Frames);
        for (sf_count_t i = 0; i < got; ++i) {
            int sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += frames[i * channels + c];
            mono[i] = (short)(sum / channels);
        }
        size_t count = (size_t)got;
        const short* samples = mono;
        if (resampler != NULL) {
            soxr_process(resampler, got > 0 ? mono : NULL, count, NULL, resampled,
                         Frames * (size_t)ReceiverRate / (size_t)info.samplerate + 64, &count);
            samples = resampled;
        }
        dtmf_rx(receiver, samples, (int)count);
        if (got == 0)
            break;
    }
    putchar('\n');
    dtmf_rx_free(receiver);
    soxr_delete(resampler);
    sf_close(file);
    free(frames);
    free(mono);
    free(resampled);
    return 0;
}
