// Ambient occlusion, second pass (one thread per pixel of a column, groups of 320 down it): the
// first pass's occlusion along the row (gSource0.x) and the same measure down the column give
// the visibility 1 - strength (gAmbientOcclusionValues.z) x their mean, clamped to 0..1,
// written with the pixel's view depth.
layout(local_size_x = 320) in;
layout(binding = EKR_UAV0, rg16f) uniform writeonly image2D oOcclusion;

vec3 fViewPosition(ivec2 p)
{
    const vec2 uv = (vec2(p) + 0.5) * gRenderTargetDims.zw;
    const vec2 local = (uv - gViewportTLBR.yx) / max(gViewportTLBR.wz - gViewportTLBR.yx, vec2(0.000001));
    const vec4 view =
        gProjectionToView * vec4(local.x * 2.0 - 1.0, 1.0 - local.y * 2.0, texelFetch(gDepth, p, 0).r, 1.0);
    return view.xyz / view.w;
}

// The sine of the angle by which the point q rises towards the eye above the pixel's position.
float fRise(ivec2 q, vec3 position, vec3 toEye)
{
    const vec3 d = fViewPosition(q) - position;
    return dot(d, toEye) * inversesqrt(max(dot(d, d), 0.0000001));
}

float fInside(ivec2 q, ivec2 lo, ivec2 hi)
{
    return all(greaterThanEqual(q, lo)) && all(lessThan(q, hi)) ? 1.0 : 0.0;
}

float fSide(ivec2 p, ivec2 step, vec3 position, ivec2 lo, ivec2 hi)
{
    const vec3 toEye = normalize(-position);
    // The surface's own rise that way: of the two next pixels, the one with the smaller
    // (a step on one side is not the surface).
    const float ahead = fInside(p + step, lo, hi) != 0.0 ? fRise(p + step, position, toEye) : 0.0;
    const float behind = fInside(p - step, lo, hi) != 0.0 ? -fRise(p - step, position, toEye) : ahead;
    const float tangent = fInside(p + step, lo, hi) == 0.0 || abs(behind) < abs(ahead) ? behind : ahead;
    float occlusion = 0.0;
    for (int k = 1; k <= 8; ++k)
    {
        const ivec2 q = p + step * k;
        if (fInside(q, lo, hi) == 0.0)
        {
            break;
        }
        const vec3 d = fViewPosition(q) - position;
        const float d2 = dot(d, d);
        if (d2 > 0.0 && d2 < gAmbientOcclusionValues.y)
        {
            const float rise = dot(d, toEye) * inversesqrt(d2);
            occlusion = max(occlusion, clamp(rise - tangent - gAmbientOcclusionValues.x, 0.0, 1.0) *
                                           (1.0 - d2 / gAmbientOcclusionValues.y));
        }
    }
    return occlusion;
}

void main()
{
    const ivec2 lo = ivec2(floor(gViewportTLBR.yx * gRenderTargetDims.xy + 0.5));
    const ivec2 hi = ivec2(floor(gViewportTLBR.wz * gRenderTargetDims.xy + 0.5));
    const ivec2 p = lo + ivec2(gl_WorkGroupID.y, gl_WorkGroupID.x * 320u + gl_LocalInvocationID.x);
    if (p.x >= hi.x || p.y >= hi.y)
    {
        return;
    }
    const vec3 position = fViewPosition(p);
    const float down = 0.5 * (fSide(p, ivec2(0, -1), position, lo, hi) + fSide(p, ivec2(0, 1), position, lo, hi));
    const float along = texelFetch(gSource0, p, 0).x;
    const float visibility = clamp(1.0 - gAmbientOcclusionValues.z * 0.5 * (along + down), 0.0, 1.0);
    imageStore(oOcclusion, p, vec4(visibility, position.z, 0.0, 0.0));
}
