/* The yardstick for our voices: a General MIDI synthesizer (fluidsynth)
 * holding 13 sustained voices of the GM SoundFont, timed inside its render
 * call alone, as zhost bench times our processReplacing.
 *   FluidsynthVoices SOUNDFONT [SECONDS] [RUNS] [REVERB-AND-CHORUS 0|1]
 * Built and run by tools/bench-vs-fluidsynth. */

#include <fluidsynth.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

enum { kBlock = 512, kVoices = 13, kOrgan = 19 };

static double nowNs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: FluidsynthVoices SOUNDFONT [SECONDS] [RUNS] [EFFECTS]\n");
        return 2;
    }
    const double seconds = argc > 2 ? atof(argv[2]) : 2.0;
    const int runs = argc > 3 ? atoi(argv[3]) : 3;
    const int effects = argc > 4 ? atoi(argv[4]) : 0;
    const double rate = 44100.0;

    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", rate);
    fluid_settings_setint(settings, "synth.reverb.active", effects);
    fluid_settings_setint(settings, "synth.chorus.active", effects);
    fluid_settings_setint(settings, "synth.polyphony", 64);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (fluid_synth_sfload(synth, argv[1], 1) < 0) {
        fprintf(stderr, "error: cannot load %s\n", argv[1]);
        return 1;
    }
    /* The church organ plays one mono sample per key and holds it for as
     * long as the key is down: 13 keys make 13 voices that never end. */
    fluid_synth_program_change(synth, 0, kOrgan);
    for (int k = 0; k < kVoices; ++k)
        fluid_synth_noteon(synth, 0, 40 + 2 * k, 100);

    static float left[kBlock], right[kBlock];
    for (int i = 0; i < (int)(rate / 5) / kBlock + 1; ++i)
        fluid_synth_write_float(synth, kBlock, left, 0, 1, right, 0, 1);
    const int voices = fluid_synth_get_active_voice_count(synth);

    const int blocks = (int)(seconds * rate / kBlock) + 1;
    double best = 0.0;
    for (int run = 0; run < runs; ++run) {
        const double start = nowNs();
        for (int i = 0; i < blocks; ++i)
            fluid_synth_write_float(synth, kBlock, left, 0, 1, right, 0, 1);
        const double ns = (nowNs() - start) / ((double)blocks * kBlock);
        if (run == 0 || ns < best)
            best = ns;
    }
    printf("fluidsynth: %.1f ns/frame, %d voices, reverb and chorus %s, best of %d\n", best, voices,
           effects ? "on" : "off", runs);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return voices == kVoices ? 0 : 1;
}
