// Vector3 and Matrix3: the value types that carry all of the demo's geometry.
// All arithmetic is single precision.
#pragma once

// pi and 2 pi as the demo writes them everywhere; the pictures depend on these
// exact values, not on the closest floats.
constexpr float kPi = 3.141592f;
constexpr float kTwoPi = 6.283184f;

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3() = default;
    Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

// Nine floats stored row by row: m[0] m[1] m[2] is the first row.
struct Matrix3 {
    float m[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};

    // Makes this the identity and returns a copy.
    Matrix3 setIdentity();
    // Rotation from three Euler angles in radians (sines and cosines in double,
    // rounded to float, products in float); returns a copy.
    Matrix3 setRotation(float a, float b, float c);
};

inline Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator*(const Vector3& a, float s) { return {s * a.x, s * a.y, s * a.z}; }

// The in-place forms change their left operand and return its new value.
inline Vector3 operator+=(Vector3& a, const Vector3& b) {
    a = a + b;
    return a;
}
inline Vector3 operator*=(Vector3& a, float s) {
    a = a * s;
    return a;
}

inline Vector3 operator*(const Matrix3& M, const Vector3& a) {
    const float* m = M.m;
    return {m[0] * a.x + m[1] * a.y + m[2] * a.z,
            m[3] * a.x + m[4] * a.y + m[5] * a.z,
            m[6] * a.x + m[7] * a.y + m[8] * a.z};
}
// a *= M replaces a by M * a.
inline Vector3 operator*=(Vector3& a, const Matrix3& M) {
    a = M * a;
    return a;
}

// sqrt(y*y + x*x + z*z), summed in that order.
float length(const Vector3& a);

// Sine and cosine through the C library's double precision, rounded to float.
float sine(float x);
float cosine(float x);
// x^e through the C library's double pow, rounded to float.
float power(float x, float e);

// (rho sin(theta) cos(phi), rho sin(theta) sin(phi), rho cos(theta)).
Vector3 sphericalPoint(float rho, float theta, float phi);
