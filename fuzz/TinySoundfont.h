#pragma once
// A SoundFont 2 file of a few hundred bytes: one preset (bank 0, program 0)
// playing one short looped sample. Loading the system's General MIDI font for
// every fuzz input would take most of each run; this one loads in microseconds
// and still lets the synthesizer render real voices.

#include <cmath>
#include <cstdint>
#include <string>

namespace fuzzsupport {

namespace sf2 {

inline void u16(std::string &s, unsigned v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
inline void u32(std::string &s, uint32_t v)
{
    u16(s, v & 0xFFFF);
    u16(s, v >> 16);
}
inline void name20(std::string &s, const char *text)
{
    std::string n(text);
    n.resize(20, '\0');
    s += n;
}
inline std::string chunk(const char *id, const std::string &body)
{
    std::string c(id, 4);
    u32(c, uint32_t(body.size()));
    c += body;
    if (body.size() % 2)
        c += '\0';
    return c;
}
inline std::string list(const char *type, const std::string &body)
{
    return chunk("LIST", std::string(type, 4) + body);
}

} // namespace sf2

inline std::string tinySoundfont()
{
    using namespace sf2;
    constexpr int kSamples = 64;

    std::string info;
    std::string ifil;
    u16(ifil, 2);
    u16(ifil, 1);
    info += chunk("ifil", ifil);
    info += chunk("isng", std::string("EMU8000\0", 8));
    info += chunk("INAM", std::string("tiny\0\0", 6));

    std::string smpl;
    for (int i = 0; i < kSamples; ++i)
        u16(smpl, unsigned(int16_t(std::lround(12000 * std::sin(2 * M_PI * i / 16)))) & 0xFFFF);
    for (int i = 0; i < 46; ++i) // the format asks for 46 zero samples after each sample
        u16(smpl, 0);

    std::string phdr;
    name20(phdr, "tone");
    u16(phdr, 0); // program
    u16(phdr, 0); // bank
    u16(phdr, 0); // first bag
    u32(phdr, 0);
    u32(phdr, 0);
    u32(phdr, 0);
    name20(phdr, "EOP");
    u16(phdr, 0);
    u16(phdr, 0);
    u16(phdr, 1);
    u32(phdr, 0);
    u32(phdr, 0);
    u32(phdr, 0);

    std::string pbag; // {generator index, modulator index}, then the terminal bag
    u16(pbag, 0);
    u16(pbag, 0);
    u16(pbag, 1);
    u16(pbag, 0);
    const std::string pmod(10, '\0');
    std::string pgen;
    u16(pgen, 41); // instrument
    u16(pgen, 0);
    u16(pgen, 0);
    u16(pgen, 0);

    std::string inst;
    name20(inst, "tone");
    u16(inst, 0);
    name20(inst, "EOI");
    u16(inst, 1);
    std::string ibag;
    u16(ibag, 0);
    u16(ibag, 0);
    u16(ibag, 2);
    u16(ibag, 0);
    const std::string imod(10, '\0');
    std::string igen;
    u16(igen, 54); // sample modes: loop
    u16(igen, 1);
    u16(igen, 53); // sample
    u16(igen, 0);
    u16(igen, 0);
    u16(igen, 0);

    std::string shdr;
    name20(shdr, "sine");
    u32(shdr, 0); // start
    u32(shdr, kSamples); // end
    u32(shdr, 16); // loop start
    u32(shdr, 48); // loop end
    u32(shdr, 44100);
    shdr += char(69); // original key
    shdr += char(0); // pitch correction
    u16(shdr, 0); // link
    u16(shdr, 1); // mono
    name20(shdr, "EOS");
    shdr += std::string(26, '\0');

    std::string pdta = chunk("phdr", phdr) + chunk("pbag", pbag) + chunk("pmod", pmod) + chunk("pgen", pgen)
        + chunk("inst", inst) + chunk("ibag", ibag) + chunk("imod", imod) + chunk("igen", igen) + chunk("shdr", shdr);

    const std::string body =
        std::string("sfbk") + list("INFO", info) + list("sdta", chunk("smpl", smpl)) + list("pdta", pdta);
    return chunk("RIFF", body);
}

} // namespace fuzzsupport
