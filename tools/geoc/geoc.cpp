// geoc MESH.obj [-o OUTPUT.geob]: compiles a Wavefront OBJ mesh (triangulated faces with
// positions, texture coordinates and normals) into a geometry file of one vertex buffer, one
// index list and one level of detail.

#include "geoc/GeometryWriter.hpp"
#include "lipwriter/ToolMain.hpp"

int main(int argc, char** argv)
{
    static constexpr Ekr::Tools::tSourceKind cKinds[] = {{".obj", ".geob"}};
    return Ekr::Tools::fRunCompileTool(
        argc, argv,
        {"geoc", "MESH.obj [-o OUTPUT.geob]",
         "Lines \"v x y z\", \"vt u v\", \"vn x y z\" and \"f a/b/c ...\" (polygons are fanned); others are "
         "skipped.\n",
         cKinds,
         [](const std::string&, const std::string& source, std::vector<Ekr::u8>& image, std::string& error)
         {
             Ekr::Tools::tObjMesh mesh;
             if (!Ekr::Tools::fReadObj(source, mesh, error))
             {
                 return false;
             }
             image = Ekr::Tools::fWriteGeometryFile(Ekr::Tools::fGeometryFromObj(mesh));
             return true;
         }});
}
