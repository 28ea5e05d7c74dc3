/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The diphone synthesiser's C interface, as a program that loads
 * libmbrola.so with dlopen sees it. Phoneme lines go in with write_MBR,
 * 16-bit samples at the database's rate come out with read_MBR. One
 * synthesiser per process; none of these calls may run concurrently. */
#ifndef FOLIANTE_MBROLA_MBROLA_H
#define FOLIANTE_MBROLA_MBROLA_H

#ifdef __cplusplus
extern "C" {
#endif

#define MBR_EXPORT __attribute__((visibility("default")))

/* Sample encodings of readtype_MBR. */
typedef enum { LIN16 = 0, LIN8 = 1, ULAW = 2, ALAW = 3 } AudioType;

/* One phoneme with its pitch points, for callers that build phonemes
 * themselves instead of writing lines. */
typedef struct Phone Phone;

/* A caller's own phoneme source; accepted for compatibility, not used. */
typedef struct Parser Parser;

MBR_EXPORT int init_MBR(char* database_path);
MBR_EXPORT int init_rename_MBR(char* database_path, char* rename, char* clone);
MBR_EXPORT void close_MBR(void);
MBR_EXPORT void reset_MBR(void);
MBR_EXPORT int write_MBR(char* lines);
MBR_EXPORT int flush_MBR(void);
MBR_EXPORT int read_MBR(short* buffer, int wanted);
MBR_EXPORT int readtype_MBR(void* buffer, int wanted, AudioType type);
MBR_EXPORT int lastError_MBR(void);
MBR_EXPORT int lastErrorStr_MBR(char* buffer, int length);
MBR_EXPORT void setNoError_MBR(int no_error);
MBR_EXPORT int getNoError_MBR(void);
MBR_EXPORT void setFreq_MBR(int freq);
MBR_EXPORT int getFreq_MBR(void);
MBR_EXPORT void setVolumeRatio_MBR(float ratio);
MBR_EXPORT float getVolumeRatio_MBR(void);
MBR_EXPORT int getVersion_MBR(char* buffer, int length);
MBR_EXPORT int getDatabaseInfo_MBR(char* buffer, int length, int index);
MBR_EXPORT void setParser_MBR(Parser* parser);
MBR_EXPORT Phone* init_Phone(char* name, float length_ms);
MBR_EXPORT void reset_Phone(Phone* phone);
MBR_EXPORT void close_Phone(Phone* phone);
MBR_EXPORT void appendf0_Phone(Phone* phone, float position_percent, float freq_hz);

#ifdef __cplusplus
}
#endif

#endif
