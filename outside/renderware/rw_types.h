#pragma once
// The library's handles and plain values. Every handle is opaque to callers; the records behind
// them are in rw_objects.h. Numbers cross the library's boundary in single precision.

extern "C" {

typedef float RwReal;

struct RwScene;
struct RwCamera;
struct _clump;
struct _rwpolygon;
struct _rwmaterial;
struct _rwlight;
struct _RwTexture;
struct _RwRaster;
struct RwMatrix4d;

struct RwVec3 {
    RwReal x, y, z;
};

struct RwRGB {
    RwReal red, green, blue;
};

// Geometry sampling of a polygon.
enum RwGeometrySampling { rwPOINTCLOUD = 1, rwWIREFRAME = 2, rwSOLID = 4 };
// Light sampling of a polygon or material.
enum RwLightSampling { rwFACET = 1, rwVERTEX = 2 };
// Texture-mode bits.
enum { rwLIT = 1, rwFORESHORTEN = 2 };
// Hint bits.
enum { rwCONTAINER = 1, rwHS = 2, rwEDITABLE = 4 };
// Light kinds and states.
enum RwLightKind { rwDIRECTIONAL = 1, rwPOINT = 2, rwCONE = 3 };
enum RwLightState { rwOFF = 1, rwON = 2 };

// The walk over a clump's polygons: the callback returns the polygon, or null to stop.
typedef _rwpolygon *(*RwPolygonCallback)(_rwpolygon *polygon, void *data);

}
